/*
 * Loads libstrophe at run time and fills a table with pointers to its functions. Load looks up
 * each symbol, initialises the library and returns the table; Strophe keeps that one table for the
 * whole process and hands out a reference to it.
 */
#include "platform/online/xmpp/XmppLibrary.h"

#include "platform/system/SharedLibrary.h"

namespace gsd::xmpp {

namespace {

// libstrophe's run-time name, the same for every 0.x release since 0.10.
constexpr const char* kLibrary = "libstrophe.so.0";

// To add a call, give the struct a member and bind it here. The symbol is only a string, so the
// compiler cannot notice one paired with the wrong member of the same type.
XmppLibrary Load() {
    // The table outlives this local object, so its pointers rely on the library staying mapped
    // after `library` is destroyed.
    const SharedLibrary library(kLibrary);
    XmppLibrary strophe{};
    library.Bind("xmpp_initialize", strophe.initialize);
    library.Bind("xmpp_ctx_new", strophe.ctx_new);
    library.Bind("xmpp_ctx_free", strophe.ctx_free);
    // Text that libstrophe allocates, as stanza_get_text and stanza_to_text do, has to be given
    // back through this call, since it comes from the context's allocator.
    library.Bind("xmpp_free", strophe.free);
    library.Bind("xmpp_run_once", strophe.run_once);
    library.Bind("xmpp_handler_add", strophe.handler_add);
    library.Bind("xmpp_send", strophe.send);
    library.Bind("xmpp_send_raw", strophe.send_raw);
    library.Bind("xmpp_disconnect", strophe.disconnect);
    library.Bind("xmpp_connect_client", strophe.connect_client);
    // Unlike connect_client, a raw connection does not open the XMPP stream itself; that is what
    // conn_open_stream_default is for.
    library.Bind("xmpp_connect_raw", strophe.connect_raw);
    library.Bind("xmpp_conn_new", strophe.conn_new);
    library.Bind("xmpp_conn_release", strophe.conn_release);
    library.Bind("xmpp_conn_set_jid", strophe.conn_set_jid);
    library.Bind("xmpp_conn_set_pass", strophe.conn_set_pass);
    library.Bind("xmpp_conn_set_flags", strophe.conn_set_flags);
    library.Bind("xmpp_conn_set_cafile", strophe.conn_set_cafile);
    library.Bind("xmpp_conn_set_certfail_handler", strophe.conn_set_certfail_handler);
    library.Bind("xmpp_conn_set_sockopt_callback", strophe.conn_set_sockopt_callback);
    library.Bind("xmpp_conn_open_stream_default", strophe.conn_open_stream_default);
    library.Bind("xmpp_conn_tls_start", strophe.conn_tls_start);
    library.Bind("xmpp_conn_is_connected", strophe.conn_is_connected);
    library.Bind("xmpp_conn_is_connecting", strophe.conn_is_connecting);
    library.Bind("xmpp_conn_is_disconnected", strophe.conn_is_disconnected);
    library.Bind("xmpp_conn_is_secured", strophe.conn_is_secured);
    library.Bind("xmpp_conn_get_bound_jid", strophe.conn_get_bound_jid);
    library.Bind("xmpp_conn_send_queue_len", strophe.conn_send_queue_len);
    library.Bind("xmpp_conn_send_queue_drop_element", strophe.conn_send_queue_drop_element);
    library.Bind("xmpp_sockopt_cb_keepalive", strophe.sockopt_cb_keepalive);
    library.Bind("xmpp_stanza_new", strophe.stanza_new);
    library.Bind("xmpp_stanza_new_from_string", strophe.stanza_new_from_string);
    library.Bind("xmpp_stanza_copy", strophe.stanza_copy);
    library.Bind("xmpp_stanza_release", strophe.stanza_release);
    library.Bind("xmpp_stanza_get_context", strophe.stanza_get_context);
    library.Bind("xmpp_stanza_get_name", strophe.stanza_get_name);
    library.Bind("xmpp_stanza_set_name", strophe.stanza_set_name);
    library.Bind("xmpp_stanza_get_ns", strophe.stanza_get_ns);
    library.Bind("xmpp_stanza_set_ns", strophe.stanza_set_ns);
    library.Bind("xmpp_stanza_get_attribute", strophe.stanza_get_attribute);
    library.Bind("xmpp_stanza_set_attribute", strophe.stanza_set_attribute);
    library.Bind("xmpp_stanza_get_text", strophe.stanza_get_text);
    library.Bind("xmpp_stanza_set_text_with_size", strophe.stanza_set_text_with_size);
    library.Bind("xmpp_stanza_to_text", strophe.stanza_to_text);
    library.Bind("xmpp_stanza_is_tag", strophe.stanza_is_tag);
    library.Bind("xmpp_stanza_get_next", strophe.stanza_get_next);
    library.Bind("xmpp_stanza_get_children", strophe.stanza_get_children);
    library.Bind("xmpp_stanza_get_child_by_name", strophe.stanza_get_child_by_name);
    library.Bind("xmpp_stanza_get_child_by_name_and_ns", strophe.stanza_get_child_by_name_and_ns);
    // The parent takes its own reference to the child, so the caller still has to release the one
    // it holds.
    library.Bind("xmpp_stanza_add_child", strophe.stanza_add_child);
    // Has to come after the binding, which fills this pointer, and before other libstrophe calls.
    // No shutdown counterpart is bound, so the library stays initialised until the process ends.
    strophe.initialize();
    return strophe;
}

}  // namespace

const XmppLibrary& Strophe() {
    // The language runs this initialiser once, and threads arriving meanwhile wait for it. If Load
    // throws, the variable stays uninitialised and the next call tries again.
    static const XmppLibrary strophe = Load();
    return strophe;
}

}  // namespace gsd::xmpp
