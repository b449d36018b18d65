#pragma once

#include <strophe.h>

namespace gsd::xmpp {

// The calls of libstrophe the XMPP client makes, from the library loaded when the first client
// is made rather than with the program: it and the TLS libraries it brings cost every start, and
// most players never sign in.
struct XmppLibrary {
    decltype(&xmpp_initialize) initialize;
    decltype(&xmpp_ctx_new) ctx_new;
    decltype(&xmpp_ctx_free) ctx_free;
    decltype(&xmpp_free) free;
    decltype(&xmpp_run_once) run_once;
    decltype(&xmpp_handler_add) handler_add;
    decltype(&xmpp_send) send;
    decltype(&xmpp_send_raw) send_raw;
    decltype(&xmpp_disconnect) disconnect;
    decltype(&xmpp_connect_client) connect_client;
    decltype(&xmpp_connect_raw) connect_raw;
    decltype(&xmpp_conn_new) conn_new;
    decltype(&xmpp_conn_release) conn_release;
    decltype(&xmpp_conn_set_jid) conn_set_jid;
    decltype(&xmpp_conn_set_pass) conn_set_pass;
    decltype(&xmpp_conn_set_flags) conn_set_flags;
    decltype(&xmpp_conn_set_cafile) conn_set_cafile;
    decltype(&xmpp_conn_set_certfail_handler) conn_set_certfail_handler;
    decltype(&xmpp_conn_set_sockopt_callback) conn_set_sockopt_callback;
    decltype(&xmpp_conn_open_stream_default) conn_open_stream_default;
    decltype(&xmpp_conn_tls_start) conn_tls_start;
    decltype(&xmpp_conn_is_connected) conn_is_connected;
    decltype(&xmpp_conn_is_connecting) conn_is_connecting;
    decltype(&xmpp_conn_is_disconnected) conn_is_disconnected;
    decltype(&xmpp_conn_is_secured) conn_is_secured;
    decltype(&xmpp_conn_get_bound_jid) conn_get_bound_jid;
    decltype(&xmpp_conn_send_queue_len) conn_send_queue_len;
    decltype(&xmpp_conn_send_queue_drop_element) conn_send_queue_drop_element;
    decltype(&xmpp_sockopt_cb_keepalive) sockopt_cb_keepalive;
    decltype(&xmpp_stanza_new) stanza_new;
    decltype(&xmpp_stanza_new_from_string) stanza_new_from_string;
    decltype(&xmpp_stanza_copy) stanza_copy;
    decltype(&xmpp_stanza_release) stanza_release;
    decltype(&xmpp_stanza_get_context) stanza_get_context;
    decltype(&xmpp_stanza_get_name) stanza_get_name;
    decltype(&xmpp_stanza_set_name) stanza_set_name;
    decltype(&xmpp_stanza_get_ns) stanza_get_ns;
    decltype(&xmpp_stanza_set_ns) stanza_set_ns;
    decltype(&xmpp_stanza_get_attribute) stanza_get_attribute;
    decltype(&xmpp_stanza_set_attribute) stanza_set_attribute;
    decltype(&xmpp_stanza_get_text) stanza_get_text;
    decltype(&xmpp_stanza_set_text_with_size) stanza_set_text_with_size;
    decltype(&xmpp_stanza_to_text) stanza_to_text;
    decltype(&xmpp_stanza_is_tag) stanza_is_tag;
    decltype(&xmpp_stanza_get_next) stanza_get_next;
    decltype(&xmpp_stanza_get_children) stanza_get_children;
    decltype(&xmpp_stanza_get_child_by_name) stanza_get_child_by_name;
    decltype(&xmpp_stanza_get_child_by_name_and_ns) stanza_get_child_by_name_and_ns;
    decltype(&xmpp_stanza_add_child) stanza_add_child;
};

// libstrophe, loaded and initialised once per process on the first call; safe from any thread.
// Throws std::runtime_error when it cannot be loaded.
const XmppLibrary& Strophe();

}  // namespace gsd::xmpp
