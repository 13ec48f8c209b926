// The WebKitGTK back end on a private Xvfb, through the browser library's C interface: factory
// lookup, evaluation, page calls of script handlers, load events, the user agent, geometry, the
// credential prompt against a loopback server, and a web process that ends mid-evaluation.
// gtest and the platform first: X11's headers define macros their names meet.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <stdio.h>
#include <string.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "browser/core/core.h"
#include "engine/object/object.h"
#include "tests/support/webkit_sandbox.h"
#include "tests/support/xvfb.h"
// clang-format off
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>
// clang-format on

namespace {

// The wait the engine's run loop gives: one pass of the GLib loop, until the test's deadline.
gint64 gDeadline = 0;
// The pass may block until a source is ready, and the deadline is looked at only after it. False
// tells the waiting caller that the test's time is up.
bool Wait() {
  g_main_context_iteration(nullptr, TRUE);
  return g_get_monotonic_time() < gDeadline;
}
// Wakes the default context, so a pass blocked in Wait returns even when no source is ready.
void BreakWait() {
  g_main_context_wakeup(nullptr);
}

// One request callback, with its strings copied so they outlive it. Type and state stay plain
// numbers: in the tests below state 0 marks a begin, 1 a normal end and 2 a failure.
struct Event {
  int type, state;
  bool frame;
  std::string url, error;
};

// The parameters are turned into text during the callback, so no reference to the list has to be
// kept.
struct Call {
  std::string handler;
  std::string params;
};

// The list as JSON-like text, for comparisons.
std::string Show(QdBrowserListRef list);
// Handles integer and string values only; a value of another type leaves nothing after its colon.
// A dictionary with K set to 3 gives {K:3}.
std::string ShowDictionary(QdBrowserDictionaryRef dict) {
  char **keys;
  uint32_t count;
  QdBrowserDictionaryGetKeys(dict, &keys, &count);
  std::string out = "{";
  for (uint32_t i = 0; i < count; ++i) {
    int32_t integer;
    char *text = nullptr;
    out += (i ? "," : "") + std::string(keys[i]) + ":";
    if (QdBrowserDictionaryGetInteger(dict, keys[i], &integer))
      out += std::to_string(integer);
    else if (QdBrowserDictionaryGetUTF8String(dict, keys[i], &text))
      out += "\"" + std::string(text) + "\"";
    // Runs for integers as well, where text is still null.
    QdCStringFree(text);
  }
  return out + "}";
}
// Tries each typed read in turn and relies on reads failing for another type instead of
// converting. Doubles come out with six decimals, so 2.5 reads 2.500000. An element that no read
// accepts leaves an empty place between the commas.
std::string Show(QdBrowserListRef list) {
  uint32_t size = 0;
  QdBrowserListGetSize(list, &size);
  std::string out = "[";
  for (uint32_t i = 0; i < size; ++i) {
    out += i ? "," : "";
    int32_t integer;
    double real;
    bool flag;
    char *text = nullptr;
    // The nested containers are borrowed from the list, so neither is released here.
    QdBrowserListRef inner;
    QdBrowserDictionaryRef dict;
    if (QdBrowserListGetInteger(list, i, &integer))
      out += std::to_string(integer);
    else if (QdBrowserListGetDouble(list, i, &real))
      out += std::to_string(real);
    else if (QdBrowserListGetBoolean(list, i, &flag))
      out += flag ? "true" : "false";
    else if (QdBrowserListGetUTF8String(list, i, &text))
      out += "\"" + std::string(text != nullptr ? text : "") + "\"";
    else if (QdBrowserListGetList(list, i, &inner))
      out += Show(inner);
    else if (QdBrowserListGetDictionary(list, i, &dict))
      out += ShowDictionary(dict);
    QdCStringFree(text);
  }
  return out + "]";
}

// A loopback HTTP server on its own thread: it keeps the head of each request and answers
// with a page, or with 401 until a request carries credentials. "/redirect" answers with a
// redirect to "/two", and "/slow" is never answered while the server lives.
class LoopbackServer {
 public:
  // Each server of the run gets a port no earlier one had: the web engine keeps credentials
  // it was given for a host and port, and would send them to a later server there unasked.
  explicit LoopbackServer(const std::string &challenge = "") : challenge_(challenge) {
    // Shared by all servers of the process, which is how a port stays used after its server is
    // gone.
    static std::set<int> used;
    std::vector<int> refused;
    for (;;) {
      socket_ = socket(AF_INET, SOCK_STREAM, 0);
      // Zeroed, so the port passed to bind is 0 and the system picks a free one; getsockname then
      // tells which.
      sockaddr_in address{};
      address.sin_family = AF_INET;
      address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      bind(socket_, reinterpret_cast<sockaddr *>(&address), sizeof address);
      socklen_t length = sizeof address;
      getsockname(socket_, reinterpret_cast<sockaddr *>(&address), &length);
      port_ = ntohs(address.sin_port);
      if (used.insert(port_).second) break;
      // The refused socket stays open while the loop tries again, so the system cannot offer the
      // same port twice. They are all closed once a new port is found.
      refused.push_back(socket_);
    }
    for (int other : refused) close(other);
    // Listening starts before the constructor returns, so a connection made right away is queued
    // even if the thread has not reached accept.
    listen(socket_, 8);
    // Started last, when the socket and port are set. The members declared after the thread are
    // already constructed by the time this body runs.
    thread_ = std::thread([this] { Serve(); });
  }
  // Shutting the socket down makes a blocked accept fail, which ends Serve and lets the join
  // finish. The slow clients are closed after the join because the server thread adds to that list
  // without a lock.
  ~LoopbackServer() {
    stop_ = true;
    shutdown(socket_, SHUT_RDWR);
    close(socket_);
    thread_.join();
    for (int client : slow_) close(client);
  }
  int port() const { return port_; }
  std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }
  // Returns a copy made under the lock, since the server thread may append at any moment.
  std::vector<std::string> requests() {
    std::lock_guard<std::mutex> lock(mutex_);
    return requests_;
  }

 private:
  // Serves one connection at a time: read the head, record it, answer, close. A failing accept
  // ends the thread.
  void Serve() {
    while (!stop_) {
      int client = accept(socket_, nullptr, nullptr);
      if (client < 0) return;
      std::string head;
      char buffer[4096];
      // A head may arrive in several pieces, so reading goes on until the blank line that ends it,
      // or until the client closes or an error occurs.
      while (head.find("\r\n\r\n") == std::string::npos) {
        ssize_t got = read(client, buffer, sizeof buffer);
        if (got <= 0) break;
        head.append(buffer, size_t(got));
      }
      // A client that connected and sent nothing is not recorded as a request.
      if (head.empty()) {
        close(client);
        continue;
      }
      {
        std::lock_guard<std::mutex> lock(mutex_);
        requests_.push_back(head);
      }
      // The space after the path is part of the match, so "/slower" would get an ordinary page.
      // The client stays open in slow_, which keeps its load pending.
      if (head.compare(0, 10, "GET /slow ") == 0) {
        slow_.push_back(client);
        continue;
      }
      std::string body = "<html><body><p>served</p></body></html>";
      std::string reply;
      if (head.compare(0, 14, "GET /redirect ") == 0)
        reply =
            "HTTP/1.1 302 Found\r\nLocation: /two\r\nContent-Length: 0\r\n"
            "Connection: close\r\n\r\n";
      else if (!challenge_.empty() && head.find("Authorization:") == std::string::npos)
        reply = "HTTP/1.1 401 Unauthorized\r\nWWW-Authenticate: " + challenge_ +
                "\r\nContent-Type: text/html\r\nContent-Length: " + std::to_string(body.size()) +
                "\r\nConnection: close\r\n\r\n" + body;
      else
        reply = "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: " +
                std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
      ssize_t ignored = write(client, reply.data(), reply.size());
      (void)ignored;
      // Each reply announces "Connection: close", so the next request comes on a new connection.
      close(client);
    }
  }

  std::string challenge_;
  int socket_ = -1;
  int port_ = 0;
  // Atomic because the destructor sets it on the test's thread while Serve reads it on its own.
  std::atomic<bool> stop_{false};
  std::thread thread_;
  std::mutex mutex_;
  std::vector<std::string> requests_;
  std::vector<int> slow_;
};

// The X server, GTK and the browser library are set up once for the suite, while each test gets a
// window and browser of its own. The callbacks append to events_ and calls_ during passes of the
// GLib loop, so tests pump the loop before they look at either.
class WebKitBrowserTest : public ::testing::Test {
 protected:
  // The X server has to run before GTK opens its display. An early return leaves gReady false,
  // which skips every test and also the finalizing at the end.
  static void SetUpTestSuite() {
    if (!QdTestXvfb::Start()) return;
    QdTestAllowWebKitWithoutUserNamespaces();
    if (!gtk_init_check(nullptr, nullptr)) return;
    QdBrowserLibraryInitialize();
    QdBrowserLibrarySetBackEndFolder(QD_WEBKIT_BACK_END_DIR);
    QdBrowserLibrarySetWaitFunction(Wait);
    QdBrowserLibrarySetBreakWaitFunction(BreakWait);
    gReady = true;
  }
  static void TearDownTestSuite() {
    if (gReady) QdBrowserLibraryFinalize();
  }
  void SetUp() override {
    if (!gReady) GTEST_SKIP() << "no X server or GTK display";
    // Monotonic time counts microseconds, so this is 30,000,000 of them from now, granted afresh
    // to each test.
    gDeadline = g_get_monotonic_time() + 30 * G_USEC_PER_SEC;
    QdBrowserFactoryRef factory;
    ASSERT_TRUE(QdBrowserFactoryGet(nullptr, &factory));
    window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(window_), 400, 300);
    // A window takes a single child; the fixed container fills that place and serves as the
    // browser's parent.
    fixed_ = gtk_fixed_new();
    gtk_container_add(GTK_CONTAINER(window_), fixed_);
    gtk_widget_show_all(window_);
    ASSERT_TRUE(QdBrowserFactoryCreateBrowser(factory, nullptr, fixed_, &browser_));
    // Left, top, right and bottom: an area 300 wide and 200 high inside the 400 by 300 window.
    QdBrowserRect rect = {0, 0, 300, 200};
    QdBrowserSetRect(browser_, rect);
    // The fixture travels as the context pointer, which the static callbacks cast back.
    QdBrowserSetRequestHandler(browser_, RecordEvent, this);
    QdBrowserSetJavaScriptHandler(browser_, RecordCall, this);
  }
  // Also runs after a skipped SetUp, hence the null checks. The browser goes before the window its
  // widget sits in, and the short pump lets pending teardown work run before the next test.
  void TearDown() override {
    if (browser_ != nullptr) QdBrowserRelease(browser_);
    if (window_ != nullptr) gtk_widget_destroy(window_);
    Pump(0.05);
  }

  static void RecordEvent(void *context, QdBrowserRef, QdBrowserRequestType type,
                          QdBrowserRequestState state, bool frame, const char *url,
                          const char *error) {
    static_cast<WebKitBrowserTest *>(context)->events_.push_back(
        {type, state, frame, url != nullptr ? url : "", error != nullptr ? error : ""});
  }
  static void RecordCall(void *context, QdBrowserRef, const char *handler,
                         QdBrowserListRef params) {
    static_cast<WebKitBrowserTest *>(context)->calls_.push_back({handler, Show(params)});
  }

  // Runs the loop until the test holds or the seconds pass.
  template <typename Done>
  bool PumpUntil(Done done, double seconds = 15) {
    // This limit is separate from gDeadline, which only bounds waits inside the library.
    gint64 end = g_get_monotonic_time() + gint64(seconds * G_USEC_PER_SEC);
    while (!done()) {
      if (g_get_monotonic_time() > end) return false;
      // Does not block, so the condition and the clock are checked again about every millisecond,
      // even when no source is ready.
      g_main_context_iteration(nullptr, FALSE);
      g_usleep(1000);
    }
    return true;
  }
  // The condition never holds, so the loop runs for the whole time. Tests use this to show that
  // nothing further arrives.
  void Pump(double seconds) {
    PumpUntil([] { return false; }, seconds);
  }

  bool LoadHTML(const char *html) {
    if (!QdBrowserSetStringProperty(browser_, kQdBrowserPropertyHtmlText, html)) return false;
    char *text = nullptr;
    // Reading the text waits for the load.
    bool ok = QdBrowserGetStringProperty(browser_, kQdBrowserPropertyHtmlText, &text);
    QdCStringFree(text);
    return ok;
  }
  // True means that the load ended, not that it succeeded: any type 0 event with a state other
  // than 0 counts, failures included. Callers check the recorded events for the outcome.
  bool LoadURL(const std::string &url) {
    // Only events from this index on are examined, so the end of an earlier load is not taken for
    // this one.
    size_t before = events_.size();
    if (!QdBrowserGoToURL(browser_, url.c_str())) return false;
    return PumpUntil([&] {
      for (size_t i = before; i < events_.size(); ++i)
        if (events_[i].type == 0 && events_[i].state != 0) return true;
      return false;
    });
  }
  // The evaluation's text, or "<failed>".
  std::string Evaluate(const char *script) {
    char *result = nullptr;
    if (!QdBrowserEvaluateJavaScript(browser_, script, &result)) return "<failed>";
    // A null result becomes empty text, which stays distinct from a failed call.
    std::string text = result != nullptr ? result : "";
    QdCStringFree(result);
    return text;
  }
  // Keeps three outcomes apart: the text, "<null>" for a successful read without text, and
  // "<failed>".
  std::string Property(QdBrowserProperty property) {
    char *text = nullptr;
    if (!QdBrowserGetStringProperty(browser_, property, &text)) return "<failed>";
    std::string value = text != nullptr ? text : "<null>";
    QdCStringFree(text);
    return value;
  }

  static bool gReady;
  GtkWidget *window_ = nullptr;
  GtkWidget *fixed_ = nullptr;
  QdBrowserRef browser_ = nullptr;
  std::vector<Event> events_;
  std::vector<Call> calls_;
};

bool WebKitBrowserTest::gReady = false;

TEST_F(WebKitBrowserTest, TheDefaultNamesPickTheWebEngineRow) {
  QdBrowserFactoryRef first = nullptr, other = nullptr;
  ASSERT_TRUE(QdBrowserFactoryGet(nullptr, &first));
  for (const char *id : {"", "DEFAULT", "cef", "CEF"}) {
    ASSERT_TRUE(QdBrowserFactoryGet(id, &other)) << id;
    EXPECT_EQ(other, first) << id;
  }
  // The back end's own name is not among the accepted ones.
  EXPECT_FALSE(QdBrowserFactoryGet("webkit", &other));
  QdBrowserRef none = nullptr;
  // Without a parent widget no browser is created.
  EXPECT_FALSE(QdBrowserFactoryCreateBrowser(first, nullptr, nullptr, &none));
}

TEST_F(WebKitBrowserTest, EvaluationGivesStringsAndIntegersAndFailsOtherwise) {
  bool enabled = true;
  ASSERT_TRUE(
      QdBrowserGetBoolProperty(browser_, kQdBrowserPropertyVerticalScrollbarEnabled, &enabled));
  EXPECT_FALSE(enabled) << "no body yet";

  ASSERT_TRUE(LoadHTML("<p id=x>hi</p>"));
  EXPECT_EQ(Evaluate("document.getElementById('x').textContent"), "hi");
  EXPECT_EQ(Evaluate("6*7"), "42");
  // This script and the next run without error, but a fraction and a boolean are neither strings
  // nor integers, so they fail just as a thrown error does.
  EXPECT_EQ(Evaluate("1.5"), "<failed>");
  EXPECT_EQ(Evaluate("true"), "<failed>");
  EXPECT_EQ(Evaluate("throw new Error('x')"), "<failed>");
  ASSERT_TRUE(
      QdBrowserGetBoolProperty(browser_, kQdBrowserPropertyVerticalScrollbarEnabled, &enabled));
  EXPECT_TRUE(enabled);
  ASSERT_TRUE(
      QdBrowserSetBoolProperty(browser_, kQdBrowserPropertyVerticalScrollbarEnabled, false));
  ASSERT_TRUE(
      QdBrowserGetBoolProperty(browser_, kQdBrowserPropertyVerticalScrollbarEnabled, &enabled));
  EXPECT_FALSE(enabled);

  // Empty text still loads a document, which reads back as the bare html, head and body elements.
  ASSERT_TRUE(LoadHTML(""));
  EXPECT_EQ(Property(kQdBrowserPropertyHtmlText), "<html><head></head><body></body></html>");
  // Gives a late event time to arrive before the list is checked for being empty.
  Pump(0.2);
  EXPECT_TRUE(events_.empty()) << "HTML text loads raise no events";
}

TEST_F(WebKitBrowserTest, PageCallsOfHandlersArriveAsListsAndOddValuesAreDropped) {
  ASSERT_TRUE(
      QdBrowserSetStringProperty(browser_, kQdBrowserPropertyJavaScriptHandlers, "cb\nother"));
  EXPECT_EQ(Property(kQdBrowserPropertyJavaScriptHandlers), "cb\nother");
  ASSERT_TRUE(LoadHTML("<p>handlers</p>"));
  EXPECT_EQ(Evaluate("typeof other"), "function");
  // The closing 0 gives the script an integer result, whatever the handler call returns.
  Evaluate("cb(1, 'a'); 0");
  // The call arrives through the loop and may come after the evaluation has returned.
  ASSERT_TRUE(PumpUntil([&] { return calls_.size() == 1; }));
  EXPECT_EQ(calls_[0].handler, "cb");
  EXPECT_EQ(calls_[0].params, "[1,\"a\"]");
  Evaluate("cb([1, [2, {K: 3}]], 2.5, false); 0");
  ASSERT_TRUE(PumpUntil([&] { return calls_.size() == 2; }));
  // The outer brackets are the argument list itself: a nested array, a double and a boolean. The
  // key K keeps its case.
  EXPECT_EQ(calls_[1].params, "[[1,[2,{K:3}]],2.500000,false]");
  // A null, a cyclic value and one nested beyond the bound are dropped; the call after arrives.
  Evaluate(
      "cb(null); var o = {}; o.o = o; try { cb(o); } catch (e) {}"
      "var d = []; for (var i = 0; i < 100; i++) d = [d]; cb(d); other('last'); 0");
  // The call of other comes last in the script and serves as the marker: with two earlier calls
  // recorded, it must be the third. Any dropped value that got through would change the count or
  // the handler name.
  ASSERT_TRUE(PumpUntil([&] { return calls_.size() == 3; }));
  Pump(0.2);
  ASSERT_EQ(calls_.size(), 3u);
  EXPECT_EQ(calls_[2].handler, "other");

  // A name that holds a quote is defined as exactly that name.
  ASSERT_TRUE(QdBrowserSetStringProperty(browser_, kQdBrowserPropertyJavaScriptHandlers,
                                         "q\"x');alert(1);('"));
  ASSERT_TRUE(LoadHTML("<p>quote</p>"));
  // With the C escapes removed, the page looks up window["q\"x');alert(1);('"], the exact name set
  // above.
  EXPECT_EQ(Evaluate("typeof window[\"q\\\"x');alert(1);('\"]"), "function");
  // Setting the property replaces the earlier names, so cb is gone from the newly loaded page.
  EXPECT_EQ(Evaluate("typeof cb"), "undefined");
}

// A request made while another waits has a record of its own: each gets its own answer.
TEST_F(WebKitBrowserTest, AnEvaluationInsideAnothersWaitGetsItsOwnAnswer) {
  ASSERT_TRUE(QdBrowserSetStringProperty(browser_, kQdBrowserPropertyJavaScriptHandlers, "cb"));
  ASSERT_TRUE(LoadHTML("<p>nested</p>"));
  // Static because a lambda passed as a plain C callback cannot capture locals. That is also why
  // it is cleared first: a repeated run would find the old text.
  static std::string inner;
  inner.clear();
  // Takes the place of the fixture's recorder, so calls_ stays empty in this test.
  QdBrowserSetJavaScriptHandler(
      browser_,
      [](void *context, QdBrowserRef browser, const char *, QdBrowserListRef) {
        char *result = nullptr;
        inner = QdBrowserEvaluateJavaScript(browser, "6*7", &result) ? result : "<failed>";
        QdCStringFree(result);
      },
      this);
  // The page's call reaches the engine while the outer script still runs.
  EXPECT_EQ(Evaluate("cb(1); var end = Date.now() + 300; while (Date.now() < end) {} 'outer'"),
            "outer");
  // The inner answer may come after the outer one. A failure also fills the text, so the wait ends
  // either way and the comparison decides.
  ASSERT_TRUE(PumpUntil([&] { return !inner.empty(); }));
  EXPECT_EQ(inner, "42");
}

TEST_F(WebKitBrowserTest, LoadsRaiseTheirEventsInOrder) {
  // A writable array, since mkdtemp replaces the X characters in place.
  char folder[] = "/tmp/qd-webkit-XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  std::string page = std::string(folder) + "/a.html", second = std::string(folder) + "/b.html";
  for (const std::string &path : {page, second}) {
    FILE *file = fopen(path.c_str(), "w");
    fputs("<html><body>page</body></html>", file);
    fclose(file);
  }
  const std::string url = "file://" + page;
  ASSERT_TRUE(LoadURL(url));
  ASSERT_TRUE(PumpUntil([&] { return events_.size() >= 4; }));
  // Pairs of type and state. The type 1 events lie inside the type 0 ones: 0/0, 1/0, 1/1, 0/1.
  const int expected[][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  ASSERT_EQ(events_.size(), 4u);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(events_[i].type, expected[i][0]);
    EXPECT_EQ(events_[i].state, expected[i][1]);
    EXPECT_FALSE(events_[i].frame);
    EXPECT_EQ(events_[i].url, url);
  }

  // A load that fails before its page arrives raises its failed pair only.
  events_.clear();
  const std::string missing = "file://" + std::string(folder) + "/missing.html";
  // LoadURL succeeds here because state 2 also ends a load.
  ASSERT_TRUE(LoadURL(missing));
  Pump(0.2);
  ASSERT_EQ(events_.size(), 2u);
  // The failure is reported for type 1 first and then for type 0, the same order as at a normal
  // end.
  EXPECT_EQ(events_[0].type, 1);
  EXPECT_EQ(events_[0].state, 2);
  EXPECT_EQ(events_[1].type, 0);
  EXPECT_EQ(events_[1].state, 2);
  EXPECT_EQ(events_[1].url, missing);
  EXPECT_FALSE(events_[1].error.empty());

  events_.clear();
  ASSERT_TRUE(QdBrowserGoToURL(browser_, "qvx-none:x"));
  ASSERT_TRUE(PumpUntil([&] { return !events_.empty(); }));
  Pump(0.2);
  // This address raises a single event, type 0 with state 3, and neither a begin nor a failed
  // pair.
  ASSERT_EQ(events_.size(), 1u);
  EXPECT_EQ(events_[0].type, 0);
  EXPECT_EQ(events_[0].state, 3);
  EXPECT_FALSE(events_[0].frame);
  EXPECT_EQ(events_[0].url, "qvx-none:x");

  // A new window's page loads in this view.
  ASSERT_TRUE(LoadURL(url));
  Evaluate(("window.open('file://" + second + "'); 0").c_str());
  // The address is polled because the new page replaces the current one only after some passes of
  // the loop.
  ASSERT_TRUE(PumpUntil([&] { return Property(kQdBrowserPropertyUrl) == "file://" + second; }));
  // The files go first, since rmdir removes only an empty folder.
  for (const std::string &path : {page, second}) unlink(path.c_str());
  rmdir(folder);
}

// Begin events come when the page is committed: under the address a redirect ends at, and not
// at all for a load that fails or is replaced before its page arrives.
TEST_F(WebKitBrowserTest, ALoadBeginsUnderItsFinalAddressOnceItsPageArrives) {
  LoopbackServer server;
  const std::string two = server.url() + "two";
  const std::string loaded[] = {"0/0 " + two, "1/0 " + two, "1/1 " + two, "0/1 " + two};
  // When then is not empty, it replaces first while that is still loading. The expected texts read
  // type/state and address, so "0/2" is a failed type 0 event. The host under .invalid is reserved
  // never to resolve, which makes that failure certain.
  struct Case {
    std::string first, then;
    std::vector<std::string> expected;
  } cases[] = {
      {server.url() + "redirect", "", {loaded, loaded + 4}},
      {server.url() + "slow", two, {loaded, loaded + 4}},
      {"http://no-such-host.invalid/",
       "",
       {"1/2 http://no-such-host.invalid/", "0/2 http://no-such-host.invalid/"}},
  };
  for (const Case &test : cases) {
    events_.clear();
    if (test.then.empty()) {
      ASSERT_TRUE(LoadURL(test.first)) << test.first;
    } else {
      // LoadURL would time out here, as the slow address never raises an ending event. The half
      // second lets the load get under way before it is replaced.
      ASSERT_TRUE(QdBrowserGoToURL(browser_, test.first.c_str()));
      Pump(0.5);
      ASSERT_TRUE(LoadURL(test.then)) << test.then;
    }
    Pump(0.2);
    std::vector<std::string> seen;
    for (const Event &event : events_)
      seen.push_back(std::to_string(event.type) + "/" + std::to_string(event.state) + " " +
                     event.url);
    EXPECT_EQ(seen, test.expected) << test.first;
  }
}

TEST_F(WebKitBrowserTest, TheUserAgentGoesWithEachRequestAndPlainHttpIsNotSecure) {
  LoopbackServer server;
  ASSERT_TRUE(QdBrowserSetStringProperty(browser_, kQdBrowserPropertyUserAgent, "QTest/1"));
  EXPECT_EQ(Property(kQdBrowserPropertyUserAgent), "QTest/1");
  ASSERT_TRUE(LoadURL(server.url()));
  std::vector<std::string> requests = server.requests();
  int carrying = 0;
  // The line breaks on both sides make this match a whole header line, not a longer agent text
  // that merely contains the name.
  for (const std::string &head : requests)
    if (head.find("\r\nUser-Agent: QTest/1\r\n") != std::string::npos) ++carrying;
  EXPECT_EQ(carrying, 1);
  EXPECT_EQ(Evaluate("navigator.userAgent"), "QTest/1");
  // Starts as true, so the false below must have been written by the call.
  bool secure = true;
  ASSERT_TRUE(QdBrowserGetBoolProperty(browser_, kQdBrowserPropertyIsSecure, &secure));
  EXPECT_FALSE(secure);
  // Read-only properties take a set and keep their value.
  EXPECT_TRUE(QdBrowserSetStringProperty(browser_, kQdBrowserPropertyUrl, "file:///x"));
  EXPECT_EQ(Property(kQdBrowserPropertyUrl), server.url());
}

TEST_F(WebKitBrowserTest, GeometryReadsBackAndANegativeWidthIsZero) {
  QdBrowserRect rect = {10, 20, 110, 70}, back = {};
  ASSERT_TRUE(QdBrowserSetRect(browser_, rect));
  ASSERT_TRUE(QdBrowserGetRect(browser_, back));
  EXPECT_EQ(back.left, 10);
  EXPECT_EQ(back.top, 20);
  EXPECT_EQ(back.right, 110);
  EXPECT_EQ(back.bottom, 70);
  // Right lies 10 left of left, a width of -10, which reads back as 0.
  ASSERT_TRUE(QdBrowserSetRect(browser_, QdBrowserRect{50, 20, 40, 70}));
  ASSERT_TRUE(QdBrowserGetRect(browser_, back));
  EXPECT_EQ(back.right - back.left, 0);
  // GTK assigns sizes during passes of the loop, so the widget's allocation is current only after
  // this.
  Pump(0.1);
  GtkAllocation allocation;
  gtk_widget_get_allocation(GTK_WIDGET(QdBrowserGetNativeLayer(browser_)), &allocation);
  // GTK does not allocate less than one pixel, so 1 is accepted for a width of zero.
  EXPECT_LE(allocation.width, 1);
  ASSERT_TRUE(QdBrowserSetBoolProperty(browser_, kQdBrowserPropertyAllowUserInteraction, false));
  bool enabled = true;
  ASSERT_TRUE(QdBrowserGetBoolProperty(browser_, kQdBrowserPropertyAllowUserInteraction, &enabled));
  EXPECT_FALSE(enabled);
  // The property reaches the native widget: an insensitive one takes no user input.
  EXPECT_FALSE(gtk_widget_get_sensitive(GTK_WIDGET(QdBrowserGetNativeLayer(browser_))));
}

// The prompt's dialog, once it shows.
GtkWidget *FindPrompt() {
  // The list belongs to the caller but the windows in it do not, so only the list is freed. Null
  // means that no prompt is visible, which the tests also use to see that one has closed.
  GList *windows = gtk_window_list_toplevels();
  GtkWidget *found = nullptr;
  for (GList *item = windows; item != nullptr; item = item->next) {
    if (GTK_IS_DIALOG(item->data) && gtk_widget_get_visible(GTK_WIDGET(item->data)) &&
        g_strcmp0(gtk_window_get_title(GTK_WINDOW(item->data)), "Authentication Required") == 0)
      found = GTK_WIDGET(item->data);
  }
  g_list_free(windows);
  return found;
}

// Searches depth first, beginning with the widget itself, and stops at the first match. Null means
// that the name is nowhere below it.
GtkWidget *FindNamed(GtkWidget *widget, const char *name) {
  if (g_strcmp0(gtk_widget_get_name(widget), name) == 0) return widget;
  if (!GTK_IS_CONTAINER(widget)) return nullptr;
  GList *children = gtk_container_get_children(GTK_CONTAINER(widget));
  GtkWidget *found = nullptr;
  for (GList *item = children; item != nullptr && found == nullptr; item = item->next)
    found = FindNamed(GTK_WIDGET(item->data), name);
  g_list_free(children);
  return found;
}

std::string LabelText(GtkWidget *dialog, const char *name) {
  GtkWidget *label = FindNamed(dialog, name);
  return label != nullptr ? gtk_label_get_text(GTK_LABEL(label)) : "<none>";
}

// Fills both fields and sends the response that the OK button would. The dialog has to contain
// entries of these two names.
void Answer(GtkWidget *dialog, const char *user, const char *password) {
  gtk_entry_set_text(GTK_ENTRY(FindNamed(dialog, "user")), user);
  gtk_entry_set_text(GTK_ENTRY(FindNamed(dialog, "password")), password);
  gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);
}

TEST_F(WebKitBrowserTest, ThePromptNamesTheServerAndPassesWhatIsEntered) {
  LoopbackServer server("Basic realm=\"r\"");
  // LoadURL is no use here: the load cannot end until the prompt is answered.
  ASSERT_TRUE(QdBrowserGoToURL(browser_, server.url().c_str()));
  GtkWidget *dialog = nullptr;
  ASSERT_TRUE(PumpUntil([&] { return (dialog = FindPrompt()) != nullptr; }));
  EXPECT_EQ(LabelText(dialog, "message"),
            "To view this page, you must log into this area on 127.0.0.1:" +
                std::to_string(server.port()));
  EXPECT_EQ(LabelText(dialog, "realm"), "r");
  EXPECT_EQ(LabelText(dialog, "security"), "Your password will be sent unencrypted.");
  Answer(dialog, "u", "p");
  // "dTpw" is the Base64 form of "u:p", the user and password joined by a colon as Basic
  // authentication sends them.
  ASSERT_TRUE(PumpUntil([&] {
    for (const std::string &head : server.requests())
      if (head.find("Authorization: Basic dTpw\r\n") != std::string::npos) return true;
    return false;
  }));
  EXPECT_EQ(FindPrompt(), nullptr);
}

// Digest sends no password in the clear, so over plain HTTP it still counts as secure.
TEST_F(WebKitBrowserTest, TheSecurityNoteFollowsTheAuthenticationScheme) {
  const struct {
    const char *challenge, *note;
  } cases[] = {
      {"Basic realm=\"r\"", "Your password will be sent unencrypted."},
      {"Digest realm=\"r\", nonce=\"n\", qop=\"auth\"", "Your password will be sent securely."},
  };
  for (const auto &test : cases) {
    LoopbackServer server(test.challenge);
    ASSERT_TRUE(QdBrowserGoToURL(browser_, server.url().c_str()));
    GtkWidget *dialog = nullptr;
    ASSERT_TRUE(PumpUntil([&] { return (dialog = FindPrompt()) != nullptr; })) << test.challenge;
    EXPECT_EQ(LabelText(dialog, "security"), test.note) << test.challenge;
    // The dialog must be gone before the next case, or FindPrompt could return this one and its
    // old note would be compared.
    gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_CANCEL);
    ASSERT_TRUE(PumpUntil([&] { return FindPrompt() == nullptr; }));
  }
}

TEST_F(WebKitBrowserTest, AnEmptyRealmIsUnknownAndAnEmptyPasswordCancels) {
  LoopbackServer server("Basic realm=\"\"");
  ASSERT_TRUE(QdBrowserGoToURL(browser_, server.url().c_str()));
  GtkWidget *dialog = nullptr;
  ASSERT_TRUE(PumpUntil([&] { return (dialog = FindPrompt()) != nullptr; }));
  EXPECT_EQ(LabelText(dialog, "realm"), "(unknown)");
  // The response is OK, but with an empty password the prompt closes as if cancelled and no
  // credentials are sent.
  Answer(dialog, "u", "");
  ASSERT_TRUE(PumpUntil([&] { return FindPrompt() == nullptr; }));
  // Leaves time for a request with credentials to reach the server, so that their absence means
  // something.
  Pump(0.5);
  for (const std::string &head : server.requests())
    EXPECT_EQ(head.find("Authorization:"), std::string::npos);
}

TEST_F(WebKitBrowserTest, AnEvaluationFailsWhenTheWebProcessEnds) {
  ASSERT_TRUE(LoadHTML("<p>spin</p>"));
  auto *view = WEBKIT_WEB_VIEW(QdBrowserGetNativeLayer(browser_));
  // Fires once, from the loop passes that the evaluation below makes while it waits.
  g_timeout_add(
      300,
      [](gpointer data) {
        webkit_web_view_terminate_web_process(WEBKIT_WEB_VIEW(data));
        return G_SOURCE_REMOVE;
      },
      view);
  gint64 start = g_get_monotonic_time();
  // The script never ends by itself, so the answer can come only from the process ending or from
  // the deadline.
  EXPECT_EQ(Evaluate("while (true) {}"), "<failed>");
  // Staying under 20 seconds rules out the 30 second deadline: the evaluation failed because the
  // process ended.
  EXPECT_LT(g_get_monotonic_time() - start, 20 * G_USEC_PER_SEC);
}

TEST_F(WebKitBrowserTest, ACallbackMayReleaseTheBrowser) {
  struct Releaser {
    QdBrowserRef browser;
    int events = 0;
  } releaser{browser_};
  // Replaces the fixture's recorder, with the local struct as context instead of the fixture.
  QdBrowserSetRequestHandler(
      browser_,
      [](void *context, QdBrowserRef browser, QdBrowserRequestType, QdBrowserRequestState, bool,
         const char *, const char *) {
        auto *r = static_cast<Releaser *>(context);
        // The count rises before the release, so later events are still counted but do not release
        // a second time.
        if (r->events++ == 0) QdBrowserRelease(browser);
      },
      &releaser);
  // The callback now gives up this reference; left set, TearDown would release the browser again.
  browser_ = nullptr;
  char folder[] = "/tmp/qd-webkit-XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  std::string page = std::string(folder) + "/a.html";
  FILE *file = fopen(page.c_str(), "w");
  fputs("<p>x</p>", file);
  fclose(file);
  ASSERT_TRUE(QdBrowserGoToURL(releaser.browser, ("file://" + page).c_str()));
  ASSERT_TRUE(PumpUntil([&] { return releaser.events >= 1; }));
  Pump(0.3);
  // Released in the first callback: the pass that was running finishes on its own reference,
  // and nothing reaches the browser after it went.
  EXPECT_GE(releaser.events, 1);
  // Four is the number of events a complete load raises, so a release in the first one must not
  // add any.
  EXPECT_LE(releaser.events, 4);
  unlink(page.c_str());
  rmdir(folder);
}

}  // namespace
