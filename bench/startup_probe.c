// Preloaded into the app (and, through the environment, into WebKit's helper
// processes) by bench/startup-timeline: wraps the few GTK and WebKit calls that
// mark the phases of a launch and appends one line per event to $VE_PROBE_OUT:
//   MONOTONIC_NS PID PROCESS EVENT [DETAIL]
// Nothing here changes what the wrapped calls do.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <pthread.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>
#include <webkit2/webkit2.h>

// Defines functions under the names of library calls, so a preloaded process reaches these first;
// each logs through note and forwards to the real function found by NEXT. The constructor sets
// out_fd and process beforehand; while out_fd is -1, note does nothing and the wrappers only
// forward. Callbacks are traced by substitution: serve and on_call are registered in place of the
// app's handlers, which they find in a small heap record. A page call is followed from on_call,
// which stores its reply in open_calls, to answered, which matches the pointer and frees the slot.
static int out_fd = -1;
static char process[32];

static void note(const char* event, const char* format, ...) {
  if (out_fd < 0) return;
  struct timespec now;
  // Taken before any formatting, so that work does not shift the timestamp.
  clock_gettime(CLOCK_MONOTONIC, &now);
  char detail[512] = "";
  if (format) {
    va_list args;
    va_start(args, format);
    vsnprintf(detail, sizeof detail, format, args);
    va_end(args);
  }
  char line[700];
  int n = snprintf(line, sizeof line, "%lld %d %s %s %s\n", (long long)now.tv_sec * 1000000000LL + now.tv_nsec,
                   (int)getpid(), process, event, detail);
  // snprintf returns the length it wanted, not what fitted, so the count is capped at the buffer's
  // content. One write per line on an O_APPEND descriptor puts each line at the file's current
  // end, even with several processes logging.
  if (n > 0) (void)!write(out_fd, line, (size_t)n < sizeof line ? (size_t)n : sizeof line - 1);
}

// The wrapped library's own function, looked up once.
#define NEXT(name)                                                      \
  ({                                                                    \
    static __typeof__(&name) next;                                      \
    if (!next) next = (__typeof__(&name))dlsym(RTLD_NEXT, #name);       \
    next;                                                               \
  })

// Runs when the library is loaded. O_CLOEXEC keeps the descriptor out of programs started later;
// one that is preloaded too opens the file itself and logs under its own name.
__attribute__((constructor)) static void opened(void) {
  const char* path = getenv("VE_PROBE_OUT");
  if (!path) return;
  out_fd = open(path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
  char name[64] = "";
  FILE* comm = fopen("/proc/self/comm", "r");
  if (comm) {
    if (fgets(name, sizeof name, comm)) name[strcspn(name, "\n")] = 0;
    fclose(comm);
  }
  snprintf(process, sizeof process, "%s", name[0] ? name : "?");
  note("linked", NULL);
}

// The pair of lines brackets the real call, so their difference is its duration.
gboolean gtk_init_check(int* argc, char*** argv) {
  note("gtk-init", NULL);
  gboolean ok = NEXT(gtk_init_check)(argc, argv);
  note("gtk-init-done", NULL);
  return ok;
}

WebKitWebContext* webkit_web_context_new(void) {
  note("web-context", NULL);
  WebKitWebContext* context = NEXT(webkit_web_context_new)();
  note("web-context-done", NULL);
  return context;
}

// Logged before the launch, with the program name alone; the result and any error pass through
// untouched.
GSubprocess* g_subprocess_launcher_spawnv(GSubprocessLauncher* launcher, const gchar* const* argv, GError** error) {
  note("spawn", "%s", argv && argv[0] ? argv[0] : "?");
  return NEXT(g_subprocess_launcher_spawnv)(launcher, argv, error);
}

// Each request of the page's own scheme, with the size of what was served.
struct scheme_handler {
  WebKitURISchemeRequestCallback callback;
  gpointer data;
};
// Carries the length from the response constructor back to serve. It is per thread, so requests
// handled on different threads do not mix their sizes.
static __thread gint64 served_size = -1;

WebKitURISchemeResponse* webkit_uri_scheme_response_new(GInputStream* stream, gint64 length) {
  served_size = length;
  return NEXT(webkit_uri_scheme_response_new)(stream, length);
}

static void serve(WebKitURISchemeRequest* request, gpointer data) {
  struct scheme_handler* handler = data;
  const char* path = webkit_uri_scheme_request_get_path(request);
  note("request", "%s", path ? path : "?");
  // Cleared so an earlier request's size cannot show up here. A served line with -1 means that no
  // response was built on this thread before the handler returned, or that its length was given as
  // -1.
  served_size = -1;
  handler->callback(request, handler->data);
  note("served", "%s %lld", path ? path : "?", (long long)served_size);
}

void webkit_web_context_register_uri_scheme(WebKitWebContext* context, const gchar* scheme,
                                            WebKitURISchemeRequestCallback callback, gpointer data,
                                            GDestroyNotify destroy) {
  struct scheme_handler* handler = malloc(sizeof *handler);
  handler->callback = callback;
  handler->data = data;
  NEXT(webkit_web_context_register_uri_scheme)(context, scheme, serve, handler, destroy);
}

// The page's calls into the backend: when each arrives and when it is answered.
#define MAX_OPEN_CALLS 256
// A null reply marks a free slot. calls_lock guards the whole table.
static struct {
  WebKitScriptMessageReply* reply;
  char command[96];
} open_calls[MAX_OPEN_CALLS];
static pthread_mutex_t calls_lock = PTHREAD_MUTEX_INITIALIZER;

struct message_handler {
  GCallback callback;
  gpointer data;
  GClosureNotify destroy;
};

// With all 256 slots taken the call is simply not stored; it still runs, and its answer is logged
// with "?" as the command.
static void remember(WebKitScriptMessageReply* reply, const char* command) {
  pthread_mutex_lock(&calls_lock);
  for (int i = 0; i < MAX_OPEN_CALLS; i++)
    if (!open_calls[i].reply) {
      open_calls[i].reply = reply;
      snprintf(open_calls[i].command, sizeof open_calls[i].command, "%s", command);
      break;
    }
  pthread_mutex_unlock(&calls_lock);
}

static gboolean on_call(WebKitUserContentManager* manager, JSCValue* message, WebKitScriptMessageReply* reply,
                        gpointer data) {
  struct message_handler* handler = data;
  char* command = NULL;
  if (jsc_value_is_object(message)) {
    JSCValue* cmd = jsc_value_object_get_property(message, "cmd");
    if (jsc_value_is_string(cmd)) command = jsc_value_to_string(cmd);
    g_object_unref(cmd);
  }
  note("call", "%p %s", (void*)reply, command ? command : "?");
  // Must come before the callback, which may answer before it returns. The name is copied, cut to
  // 95 characters, so command can be freed right after.
  remember(reply, command ? command : "?");
  g_free(command);
  gboolean (*callback)(WebKitUserContentManager*, JSCValue*, WebKitScriptMessageReply*, gpointer) =
      (void*)handler->callback;
  return callback(manager, message, reply, handler->data);
}

// Runs when the closure is finalized: the app's own notify gets its own data first, then the
// wrapper record goes.
static void drop_handler(gpointer data, GClosure* closure) {
  struct message_handler* handler = data;
  if (handler->destroy) handler->destroy(handler->data, closure);
  free(handler);
}

gulong g_signal_connect_data(gpointer instance, const gchar* signal, GCallback callback, gpointer data,
                             GClosureNotify destroy, GConnectFlags flags) {
  // Comparing just the 34 characters of the signal name also matches a "::detail" suffix. Swapped
  // connections are left alone because on_call expects the instance first and the data last.
  // g_signal_connect expands to this function, so the probe's own connections pass through here
  // too and take the plain path.
  if (signal && strncmp(signal, "script-message-with-reply-received", 34) == 0 && !(flags & G_CONNECT_SWAPPED)) {
    struct message_handler* handler = malloc(sizeof *handler);
    *handler = (struct message_handler){callback, data, destroy};
    return NEXT(g_signal_connect_data)(instance, signal, G_CALLBACK(on_call), handler, drop_handler, flags);
  }
  return NEXT(g_signal_connect_data)(instance, signal, callback, data, destroy, flags);
}

static void answered(WebKitScriptMessageReply* reply, const char* how) {
  char command[96] = "?";
  pthread_mutex_lock(&calls_lock);
  for (int i = 0; i < MAX_OPEN_CALLS; i++)
    if (open_calls[i].reply == reply) {
      snprintf(command, sizeof command, "%s", open_calls[i].command);
      // Freed before the reply is forwarded, so a later reply at the same address cannot match
      // this old entry.
      open_calls[i].reply = NULL;
      break;
    }
  pthread_mutex_unlock(&calls_lock);
  // Written after unlocking, so file output never holds up another thread's call. The pointer
  // pairs this line with its call line.
  note(how, "%p %s", (void*)reply, command);
}

void webkit_script_message_reply_return_value(WebKitScriptMessageReply* reply, JSCValue* value) {
  answered(reply, "answer");
  NEXT(webkit_script_message_reply_return_value)(reply, value);
}

void webkit_script_message_reply_return_error_message(WebKitScriptMessageReply* reply, const char* message) {
  answered(reply, "answer-error");
  NEXT(webkit_script_message_reply_return_error_message)(reply, message);
}

// The view's load and its first few draws.
static void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
  (void)view;
  (void)data;
  // Indexed by WebKitLoadEvent, whose values run from 0 for started to 3 for finished, so the
  // order matters.
  static const char* names[] = {"started", "redirected", "committed", "finished"};
  note("load", "%s", event <= WEBKIT_LOAD_FINISHED ? names[event] : "?");
}

static gboolean on_draw(GtkWidget* widget, cairo_t* cr, gpointer data) {
  (void)widget;
  (void)cr;
  static int draws;
  // The counter is shared by all views, so three draws are logged per process. Returning FALSE
  // lets the widget's normal drawing go on.
  if (draws++ < 3) note("view-draw", "%s", (const char*)data);
  return FALSE;
}

static void on_web_process(WebKitWebContext* context, gpointer data) {
  (void)context;
  (void)data;
  note("web-process-starting", NULL);
}

void webkit_web_view_load_uri(WebKitWebView* view, const gchar* uri) {
  note("load-uri", "%s", uri);
  // Connected before the real load starts, so its first events are not missed.
  g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), NULL);
  g_signal_connect(view, "draw", G_CALLBACK(on_draw), "");
  g_signal_connect(webkit_web_view_get_context(view), "initialize-web-process-extensions",
                   G_CALLBACK(on_web_process), NULL);
  NEXT(webkit_web_view_load_uri)(view, uri);
  note("load-uri-done", NULL);
}

// The UI thread answers WebKit's helpers only from here on.
void gtk_main(void) {
  // Logged first because the real gtk_main returns only when the loop quits.
  note("main-loop", NULL);
  NEXT(gtk_main)();
}

void gtk_widget_show_all(GtkWidget* widget) {
  note("show-all", NULL);
  NEXT(gtk_widget_show_all)(widget);
  note("show-all-done", NULL);
}
