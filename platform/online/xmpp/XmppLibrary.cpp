#include "platform/online/xmpp/XmppLibrary.h"

#include <dlfcn.h>

#include <stdexcept>
#include <string>

namespace gsd::xmpp {

namespace {

// libstrophe's run-time name, the same for every 0.x release since 0.10.
constexpr const char* kLibrary = "libstrophe.so.0";

template <typename Function>
void Bind(void* library, const char* name, Function& function) {
    function = reinterpret_cast<Function>(dlsym(library, name));
    if (!function) throw std::runtime_error(std::string("libstrophe lacks ") + name);
}

XmppLibrary Load() {
    // Local: its symbols stay out of the way of every other library's lookups.
    void* library = dlopen(kLibrary, RTLD_NOW | RTLD_LOCAL);
    if (!library) throw std::runtime_error(std::string("libstrophe cannot be loaded: ") + dlerror());
    XmppLibrary strophe{};
    Bind(library, "xmpp_initialize", strophe.initialize);
    Bind(library, "xmpp_ctx_new", strophe.ctx_new);
    Bind(library, "xmpp_ctx_free", strophe.ctx_free);
    Bind(library, "xmpp_free", strophe.free);
    Bind(library, "xmpp_run_once", strophe.run_once);
    Bind(library, "xmpp_handler_add", strophe.handler_add);
    Bind(library, "xmpp_send", strophe.send);
    Bind(library, "xmpp_send_raw", strophe.send_raw);
    Bind(library, "xmpp_disconnect", strophe.disconnect);
    Bind(library, "xmpp_connect_client", strophe.connect_client);
    Bind(library, "xmpp_connect_raw", strophe.connect_raw);
    Bind(library, "xmpp_conn_new", strophe.conn_new);
    Bind(library, "xmpp_conn_release", strophe.conn_release);
    Bind(library, "xmpp_conn_set_jid", strophe.conn_set_jid);
    Bind(library, "xmpp_conn_set_pass", strophe.conn_set_pass);
    Bind(library, "xmpp_conn_set_flags", strophe.conn_set_flags);
    Bind(library, "xmpp_conn_set_cafile", strophe.conn_set_cafile);
    Bind(library, "xmpp_conn_set_certfail_handler", strophe.conn_set_certfail_handler);
    Bind(library, "xmpp_conn_set_sockopt_callback", strophe.conn_set_sockopt_callback);
    Bind(library, "xmpp_conn_open_stream_default", strophe.conn_open_stream_default);
    Bind(library, "xmpp_conn_tls_start", strophe.conn_tls_start);
    Bind(library, "xmpp_conn_is_connected", strophe.conn_is_connected);
    Bind(library, "xmpp_conn_is_connecting", strophe.conn_is_connecting);
    Bind(library, "xmpp_conn_is_disconnected", strophe.conn_is_disconnected);
    Bind(library, "xmpp_conn_is_secured", strophe.conn_is_secured);
    Bind(library, "xmpp_conn_get_bound_jid", strophe.conn_get_bound_jid);
    Bind(library, "xmpp_conn_send_queue_len", strophe.conn_send_queue_len);
    Bind(library, "xmpp_conn_send_queue_drop_element", strophe.conn_send_queue_drop_element);
    Bind(library, "xmpp_sockopt_cb_keepalive", strophe.sockopt_cb_keepalive);
    Bind(library, "xmpp_stanza_new", strophe.stanza_new);
    Bind(library, "xmpp_stanza_new_from_string", strophe.stanza_new_from_string);
    Bind(library, "xmpp_stanza_copy", strophe.stanza_copy);
    Bind(library, "xmpp_stanza_release", strophe.stanza_release);
    Bind(library, "xmpp_stanza_get_context", strophe.stanza_get_context);
    Bind(library, "xmpp_stanza_get_name", strophe.stanza_get_name);
    Bind(library, "xmpp_stanza_set_name", strophe.stanza_set_name);
    Bind(library, "xmpp_stanza_get_ns", strophe.stanza_get_ns);
    Bind(library, "xmpp_stanza_set_ns", strophe.stanza_set_ns);
    Bind(library, "xmpp_stanza_get_attribute", strophe.stanza_get_attribute);
    Bind(library, "xmpp_stanza_set_attribute", strophe.stanza_set_attribute);
    Bind(library, "xmpp_stanza_get_text", strophe.stanza_get_text);
    Bind(library, "xmpp_stanza_set_text_with_size", strophe.stanza_set_text_with_size);
    Bind(library, "xmpp_stanza_to_text", strophe.stanza_to_text);
    Bind(library, "xmpp_stanza_is_tag", strophe.stanza_is_tag);
    Bind(library, "xmpp_stanza_get_next", strophe.stanza_get_next);
    Bind(library, "xmpp_stanza_get_children", strophe.stanza_get_children);
    Bind(library, "xmpp_stanza_get_child_by_name", strophe.stanza_get_child_by_name);
    Bind(library, "xmpp_stanza_get_child_by_name_and_ns", strophe.stanza_get_child_by_name_and_ns);
    Bind(library, "xmpp_stanza_add_child", strophe.stanza_add_child);
    strophe.initialize();
    return strophe;  // the library stays loaded until the process ends
}

}  // namespace

const XmppLibrary& Strophe() {
    static const XmppLibrary strophe = Load();
    return strophe;
}

}  // namespace gsd::xmpp
