// The update check against a real HTTP server on 127.0.0.1: what the user is told for every
// published text, and that a bad server costs one warning and never a hang.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>

#include "http_server.h"
#include "services/update.h"
#include "testsupport.h"

namespace {

// Each test gets a fresh server, so routes and the request count start empty. A test routes
// version.txt under a directory of its own, then either calls Check, which fetches and reports on
// the calling thread, or drives FetchUpdateOutcome or a TUpdateChecker itself. Messages are
// examined through TScriptedAnswers or the message history, which is shared between tests and
// therefore cleared before and after each one.
struct UpdateTest : ::testing::Test {
  THttpServer Server;
  std::vector<std::string> Opened;
  void SetUp() override {
    ClearMessageHistory();
    setenv("no_proxy", "127.0.0.1", 1);
    for (const char* p : {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"})
      unsetenv(p);
  }
  void TearDown() override { ClearMessageHistory(); }

  TUpdateSettings Settings(const std::string& Dir) {
    TUpdateSettings s;
    s.WebBase = Server.Url("/" + Dir);  // without the "/" at the end: the check adds it
    s.OwnVersion = "1.0.0.0";
    s.Limits.TotalTimeoutMs = 3000;
    s.Limits.ConnectTimeoutMs = 2000;
    // Records the address instead of opening it. The lambda holds this, so the settings must not
    // outlive the fixture.
    s.OpenUrl = [this](const std::string& Url) { Opened.push_back(Url); };
    return s;
  }
  void Check(const std::string& Dir, bool ShowLatest) {
    TUpdateSettings s = Settings(Dir);
    ReportUpdateOutcome(FetchUpdateOutcome(s), ShowLatest, s);
  }
};

struct Published {
  const char* Text;
  TMessageLevel Level;  // mlNone: nothing shown
  const char* Message;
};

}  // namespace

// Each row pairs a raw server text with the expected kind and numbers. A byte order mark,
// surrounding white space and a short + suffix after the fourth number are accepted; the other
// trailing texts tried here make the whole text unreadable.
TEST(UpdateVersion, ParsingTheShapesOfAVersionText) {
  struct Case {
    const char* Text;
    TVersionText Kind;
    TVersion V;
  } cases[] = {
      {"1.2.3.4", vtNumbers, {1, 2, 3, 4}},
      {"1.2.3.4\r\n", vtNumbers, {1, 2, 3, 4}},  // four numbers and a line break
      {"\xEF\xBB\xBF 1.2.3.4 \n\n", vtNumbers, {1, 2, 3, 4}},
      {"1.2.3.4+beta.2_x-y", vtNumbers, {1, 2, 3, 4}},
      {"1.2.3.4+", vtNumbers, {1, 2, 3, 4}},
      {"2.5", vtNumbers, {2, 5, 0, 0}},  // numbers that are absent are 0
      {"007.0.0.10", vtNumbers, {7, 0, 0, 10}},
      {"1.9999999999.3.4", vtNumbers, {1, 0, 0, 0}},  // beyond 32 bits: the reading stops there
      {"N/A", vtUnknown, {0, 0, 0, 0}},
      {"N/A\n", vtUnknown, {0, 0, 0, 0}},
      {"n/a", vtUnreadable, {}},
      {"", vtUnreadable, {}},
      {"1.2.3.4.5", vtUnreadable, {}},
      {"1..2", vtUnreadable, {}},
      {"1.2.", vtUnreadable, {}},
      {"-1.2.3.4", vtUnreadable, {}},
      {"1.2.3+beta", vtUnreadable, {}},  // a suffix only after the build number
      {"1.2.3.4+rm -rf", vtUnreadable, {}},
      {"1.2.3.4+$(reboot)", vtUnreadable, {}},
      {"1.2.3.4+abcdefghijklmnopqrstuvwxyz0123456789", vtUnreadable, {}},  // suffix too long
      {"12345678901.0.0.0", vtUnreadable, {}},
      {"1.2.3.4\nrelease notes", vtUnreadable, {}},
      {"<html><body>Not here</body></html>", vtUnreadable, {}},
  };
  for (const Case& c : cases) {
    TVersion v{9, 9, 9, 9};
    ASSERT_EQ(ParseVersion(c.Text, v), c.Kind) << c.Text;
    if (c.Kind == vtUnreadable) continue;
    EXPECT_EQ(CompareVersions(v, c.V), 0) << c.Text;
  }
  // The first differing part decides: 3 against 4 in the third place outweighs 4 against 0 in the
  // fourth.
  EXPECT_LT(CompareVersions({1, 2, 3, 4}, {1, 2, 4, 0}), 0);
  EXPECT_GT(CompareVersions({2, 0, 0, 0}, {1, 9, 9, 9}), 0);
  EXPECT_LT(CompareVersions({0, 0, 0, 0}, {0, 0, 0, 1}), 0);
}

TEST(UpdateVersion, BoundsAndTheAutomaticPeriod) {
  // The defaults are pinned here because the fixture overwrites the timeouts, while the redirect
  // test relies on the untouched limit of 3.
  TDownloadLimits l;
  EXPECT_EQ(l.ConnectTimeoutMs, 10000);
  EXPECT_EQ(l.TotalTimeoutMs, 30000);
  EXPECT_EQ(l.MaxRedirects, 3);
  EXPECT_EQ(MaxVersionTextBytes, 4096u);
  // A slash is added only where it is absent, since file names are appended directly to the base.
  EXPECT_EQ(NormalizeWebBase("http://x/a"), "http://x/a/");
  EXPECT_EQ(NormalizeWebBase("http://x/a/"), "http://x/a/");

  const double now = 45000.5;
  EXPECT_TRUE(UpdateCheckDue(true, 14, 0, now));  // never checked
  // Due means that strictly more than the period has passed: 14.01 is over 14, but exactly 14 is
  // not yet.
  EXPECT_TRUE(UpdateCheckDue(true, 14, now - 14.01, now));
  EXPECT_FALSE(UpdateCheckDue(true, 14, now - 14, now));
  EXPECT_FALSE(UpdateCheckDue(false, 14, 0, now));
  EXPECT_TRUE(UpdateCheckDue(true, 0, now - 0.00001, now));  // period 0: every start
  EXPECT_FALSE(UpdateCheckDue(true, 0, now, now));
}

TEST_F(UpdateTest, EveryPublishedTextGetsItsMessage) {
  const Published cases[] = {
      {"0.9.0.0", mlWarning, "You are using newer version 1.0.0.0 that version 0.9.0.0 on the web!"},
      {"N/A", mlWarning, "You are using newer version 1.0.0.0 that version N/A on the web!"},
      {"1.0.0.0", mlInformation, "You are using the latest version 1.0.0.0."},
      {"1.0.0.0+local", mlInformation, "You are using the latest version 1.0.0.0."},
      {"2.3.4.5\r\n", mlConfirmation,
       "New version 2.3.4.5 is available. Your version is 1.0.0.0. Do you want to download it?"},
      {"<html>nothing</html>", mlWarning, "Unreadable project version %1 received from %2!"},
  };
  int n = 0;
  for (const Published& c : cases) {
    std::string dir = "case" + std::to_string(n++) + "/";
    Server.Route("/" + dir + "version.txt", THttpServer::Text(c.Text));
    // Made anew for each row, so Shown holds just this row's message.
    TScriptedAnswers answers({1});  // "&No" to the download question
    Check(dir, true);
    ASSERT_EQ(answers.Shown.size(), 1u) << c.Text;
    EXPECT_EQ(answers.Shown[0].MsgType, c.Level) << c.Text;
    EXPECT_EQ(answers.Shown[0].Text, c.Message) << c.Text;
    if (c.Level == mlConfirmation) {
      EXPECT_EQ(answers.Shown[0].Buttons, (std::vector<std::string>{"&Yes", "&No"}));
    }
  }
  EXPECT_TRUE(Opened.empty());
}

TEST_F(UpdateTest, EqualWithoutShowLatestIsSilentAndYesOpensTheArchive) {
  Server.Route("/same/version.txt", THttpServer::Text("1.0.0.0\n"));
  // Newer by the last part alone. Switching off the notice about the latest version must not hide
  // a new one.
  Server.Route("/new/version.txt", THttpServer::Text("1.0.0.1"));
  {
    TScriptedAnswers answers;
    Check("same/", false);
    EXPECT_TRUE(answers.Shown.empty());
  }
  {
    TScriptedAnswers answers({0});  // "&Yes"
    Check("new/", false);
    ASSERT_EQ(answers.Shown.size(), 1u);
    ASSERT_EQ(Opened.size(), 1u);
    EXPECT_EQ(Opened[0], Server.Url("/new/PlurixSaver.zip"));
  }
}

TEST_F(UpdateTest, AnUnreadableTextIsQuotedShortAndPrintable) {
  // Two control bytes and 500 letters. The quote keeps 40 characters with each control byte as a
  // space, so 2 spaces and 38 letters remain before the dots.
  std::string junk = "\x01\x02" + std::string(500, 'A');
  Server.Route("/junk/version.txt", THttpServer::Text(junk));
  TScriptedAnswers answers;
  Check("junk/", true);
  ASSERT_EQ(answers.Shown.size(), 1u);
  ASSERT_EQ(answers.Shown[0].Param.size(), 2u);
  EXPECT_EQ(answers.Shown[0].Param[0], "  " + std::string(38, 'A') + "...");
  EXPECT_EQ(answers.Shown[0].Param[1], Server.Url("/junk/version.txt"));
}

TEST_F(UpdateTest, BadServersGiveOneWarningAndNoHang) {
  // A port where nobody listens.
  int closedPort;
  {
    // Gets a free port and gives it up at the end of the block, so that a connection there is
    // refused.
    THttpServer gone;
    closedPort = gone.Port();
  }
  Server.Route("/missing/version.txt", THttpServer::Text("no", 404));
  // Points to itself, so the redirect limit has to end it.
  Server.Route("/loop/version.txt", THttpServer::Redirect("/loop/version.txt"));
  Server.Route("/ftp/version.txt", THttpServer::Redirect("ftp://127.0.0.1/version.txt"));
  Server.Route("/file/version.txt", THttpServer::Redirect("file:///etc/hostname"));
  Server.Route("/slow/version.txt", THttpServer::Trickle());
  Server.Route("/silent/version.txt", THttpServer::Silence());
  struct Case {
    std::string Base;
    // "onnect" and "edirect" leave out the first letter, so the match does not depend on its case.
    const char* ErrorPart;  // part of the client's message
  } cases[] = {
      {"http://127.0.0.1:" + std::to_string(closedPort) + "/", "onnect"},
      {Server.Url("/missing/"), "404"},
      {Server.Url("/loop/"), "edirect"},
      {Server.Url("/ftp/"), "ftp"},
      {Server.Url("/file/"), "file"},
      {Server.Url("/slow/"), "timed out"},
      {Server.Url("/silent/"), "timed out"},
      {"ftp://127.0.0.1/", "http"},
      {"", "http"},
  };
  for (const Case& c : cases) {
    TUpdateSettings s = Settings("");
    s.WebBase = c.Base;
    // Kept short because two rows run into it. The trickle delivers a byte every 200 ms and would
    // need about 200 seconds for its 1000 bytes, so a limit on silence alone would not catch it.
    s.Limits.TotalTimeoutMs = 1500;
    // A download question asked by mistake would be answered with "&Yes" and so show up in Opened.
    TScriptedAnswers answers({0});
    ReportUpdateOutcome(FetchUpdateOutcome(s), true, s);
    ASSERT_EQ(answers.Shown.size(), 1u) << c.Base;
    const TIgnore& w = answers.Shown[0];
    EXPECT_EQ(w.MsgType, mlWarning);
    EXPECT_EQ(w.Text, "%1, can not receive project version from %2!");
    ASSERT_EQ(w.Param.size(), 2u);
    EXPECT_NE(w.Param[0].find(c.ErrorPart), std::string::npos) << c.Base << ": " << w.Param[0];
    // The warning names the address first asked for, even when a redirect led elsewhere.
    EXPECT_EQ(w.Param[1], NormalizeWebBase(c.Base) + "version.txt");
  }
  EXPECT_TRUE(Opened.empty());
}

TEST_F(UpdateTest, RedirectsWithinTheLimitAreFollowed) {
  Server.Route("/r1/version.txt", THttpServer::Redirect("/r2/version.txt"));
  Server.Route("/r2/version.txt", THttpServer::Redirect("/r3/version.txt"));
  Server.Route("/r3/version.txt", THttpServer::Redirect("/final/version.txt"));
  Server.Route("/r0/version.txt", THttpServer::Redirect("/r1/version.txt"));
  Server.Route("/final/version.txt", THttpServer::Text("1.0.0.0"));
  TUpdateSettings s = Settings("r1/");
  // The way is r1, r2, r3, final, which just uses up the default limit; starting at r0 adds one
  // hop.
  EXPECT_EQ(FetchUpdateOutcome(s).Result, urEqual);  // three redirects
  s = Settings("r0/");
  TUpdateOutcome o = FetchUpdateOutcome(s);  // four are too many
  EXPECT_EQ(o.Result, urFailed);
  EXPECT_NE(o.Error.find("3"), std::string::npos) << o.Error;
}

TEST_F(UpdateTest, MegabytesAreCutOffAfterFourKilobytes) {
  std::atomic<size_t> sent{0};
  // 67108864 bytes, or 1024 of the flood's blocks.
  const size_t total = size_t(64) << 20;
  Server.Route("/big/version.txt", THttpServer::Flood(total, &sent));
  TUpdateSettings s = Settings("big/");
  // Long enough that the size limit, not the clock, should end the transfer.
  s.Limits.TotalTimeoutMs = 20000;
  TScriptedAnswers answers;
  TUpdateOutcome o = FetchUpdateOutcome(s);
  EXPECT_EQ(o.Result, urUnreadable);
  // Exactly 4096 bytes are kept, and the result is unreadable rather than failed: being cut off
  // does not count as a transfer error.
  EXPECT_EQ(o.WebVersion.size(), MaxVersionTextBytes);
  ReportUpdateOutcome(o, true, s);
  ASSERT_EQ(answers.Shown.size(), 1u);
  EXPECT_EQ(answers.Shown[0].Text, "Unreadable project version %1 received from %2!");
  // The client hung up long before the server had sent everything.
  for (size_t before = sent + 1, i = 0; i < 100 && sent != before; ++i) {
    // The server may still be filling socket buffers when the fetch returns. The loop starts with
    // a value unequal to sent, so it runs at least once, and ends when 50 ms pass without a change
    // or after about 5 seconds.
    before = sent;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  EXPECT_LT(sent.load(), total);
}

TEST_F(UpdateTest, GetWebVersionAndDownloadFile) {
  TTempDir dir;
  Server.Route("/site/version.txt", THttpServer::Text("3.2.1.0\r\n"));
  Server.Route("/site/PlurixSaver.zip", THttpServer::Text("PK-archive"));
  // GetWebVersion takes only an address, so its limits go into the shared settings, which are put
  // back below for later tests.
  UpdateSettings().Limits.TotalTimeoutMs = 3000;
  {
    TScriptedAnswers answers;
    EXPECT_EQ(GetWebVersion(Server.Url("/site/")), "3.2.1.0\r\n");
    // There is no such route, so the server answers 404. The caller gets "?", and this failure
    // accounts for the single message counted below.
    EXPECT_EQ(GetWebVersion(Server.Url("/nothing/")), "?");
    EXPECT_EQ(answers.Shown.size(), 1u);
  }
  UpdateSettings() = TUpdateSettings();

  std::string file = dir.File("archive.zip");
  dir.Write("archive.zip", "an older file that is replaced");
  DownloadFile(Server.Url("/site/PlurixSaver.zip"), file);
  EXPECT_EQ(dir.Read("archive.zip"), "PK-archive");
  // A failed download leaves no file behind; a file larger than allowed is refused.
  EXPECT_THROW(DownloadFile(Server.Url("/site/none.zip"), file), EDownloadError);
  // The archive from the successful download above is gone too, so an old file cannot pass for the
  // result of a failed download.
  EXPECT_FALSE(std::ifstream(file).good());
  // The body has 10 bytes and the limit is 4; not even a part of it may remain on disk.
  EXPECT_THROW(DownloadFile(Server.Url("/site/PlurixSaver.zip"), file, {}, 4), EDownloadError);
  EXPECT_FALSE(std::ifstream(file).good());
  EXPECT_THROW(DownloadFile("file:///etc/hostname", file), EDownloadError);
}

TEST_F(UpdateTest, WorkerThreadKeepsTheMenuItemBusyUntilTheResultIsShown) {
  // The 300 ms delay keeps the first check running while Busy and the second Start are tried.
  Server.Route("/slowish/version.txt", [](int Fd, const std::atomic<bool>&) {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    THttpServer::SendAll(Fd, "HTTP/1.1 200 OK\r\nContent-Length: 7\r\nConnection: close\r\n\r\n1.0.0.0");
  });
  std::thread::id main = std::this_thread::get_id(), shownOn;
  TScriptedAnswers answers;
  // Takes the place of the dialog: it notes which thread shows the message and stores answer 0 in
  // the history entry.
  SetMessagePresenter([&](size_t index) {
    shownOn = std::this_thread::get_id();
    MessageHistory()[index].Res = 0;
    return index;
  });
  TUpdateChecker checker;
  std::atomic<int> workerDone{0};
  int finished = 0;
  checker.OnWorkerDone = [&] { ++workerDone; };
  checker.OnFinished = [&] { ++finished; };
  ASSERT_TRUE(checker.Start(true, Settings("slowish/")));
  EXPECT_TRUE(checker.Busy());
  EXPECT_FALSE(checker.Start(true, Settings("slowish/")));  // one check at a time
  // Poll returns true once the result is delivered, and the message is shown from within it, so
  // the calling thread decides where it appears. The loop gives up after about 10 seconds.
  for (int i = 0; i < 1000 && !checker.Poll(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_FALSE(checker.Busy());
  EXPECT_EQ(workerDone, 1);
  EXPECT_EQ(finished, 1);
  EXPECT_EQ(shownOn, main);  // the message came on the main thread
  ASSERT_EQ(MessageHistory().size(), 1u);
  EXPECT_EQ(MessageHistory()[0].Text, "You are using the latest version 1.0.0.0.");
  // The refused second Start must not have reached the server.
  EXPECT_EQ(Server.Requests(), 1);
}

TEST_F(UpdateTest, CancelStopsAHangingServerAndShowsNothing) {
  Server.Route("/silent/version.txt", THttpServer::Silence());
  TScriptedAnswers answers;
  TUpdateSettings s = Settings("silent/");
  s.Limits.TotalTimeoutMs = 600000;  // only the cancel can end it
  TUpdateChecker checker;
  ASSERT_TRUE(checker.Start(true, s));
  // Waits until the server has the request, so that the cancel hits a check in the middle of its
  // wait and not one that has yet to connect.
  for (int i = 0; i < 500 && Server.Requests() == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  checker.Cancel();
  bool delivered = false;
  // A cancelled check is still delivered through Poll, it merely shows nothing. The assignment in
  // the condition keeps the result for the expectation below.
  for (int i = 0; i < 1000 && !(delivered = checker.Poll()); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_TRUE(delivered);
  EXPECT_TRUE(answers.Shown.empty());
}

TEST_F(UpdateTest, AutomaticCheckAtStart) {
  Server.Route("/auto/version.txt", THttpServer::Text("1.0.0.0"));
  // The automatic start takes no settings argument, so the server's address goes into the shared
  // settings.
  UpdateSettings() = Settings("auto/");
  TUpdateChecker checker;
  double last = 45000.0, now = 45000.25;
  EXPECT_FALSE(StartAutomaticUpdateCheck(checker, false, 0, last, now));
  EXPECT_FALSE(StartAutomaticUpdateCheck(checker, true, 14, last, now));
  // A check that did not start must leave the last time alone, or each refused attempt would put
  // the next check off further.
  EXPECT_EQ(last, 45000.0);
  ASSERT_TRUE(StartAutomaticUpdateCheck(checker, true, 0, last, now));
  // The time moves when the check starts, not when its result arrives.
  EXPECT_EQ(last, now);
  TScriptedAnswers answers;
  for (int i = 0; i < 1000 && !checker.Poll(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_TRUE(answers.Shown.empty());  // equal, and the automatic check has no "latest" notice
  UpdateSettings() = TUpdateSettings();
}

TEST_F(UpdateTest, HttpsPeersAreVerified) {
  if (system("command -v openssl >/dev/null 2>&1 && command -v python3 >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "openssl and python3 are needed for a TLS peer";
  TTempDir dir;
  std::string key = dir.File("key.pem"), cert = dir.File("cert.pem"), port = dir.File("port");
  // The certificate is signed with its own key, so no authority known to the client stands behind
  // it.
  std::string gen = "openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=127.0.0.1 -keyout " + key +
                    " -out " + cert + " >/dev/null 2>&1";
  ASSERT_EQ(system(gen.c_str()), 0);
  // The script listens on a free port and then writes its number to a file. It handles one request
  // or gives up after 20 seconds, so the background process ends by itself.
  dir.Write("server.py",
            "import http.server, ssl, sys\n"
            "class H(http.server.BaseHTTPRequestHandler):\n"
            "    def do_GET(self):\n"
            "        self.send_response(200); self.send_header('Content-Length', '7'); self.end_headers()\n"
            "        self.wfile.write(b'9.9.9.9')\n"
            "    def log_message(self, *a): pass\n"
            "s = http.server.HTTPServer(('127.0.0.1', 0), H)\n"
            "c = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER); c.load_cert_chain(sys.argv[1], sys.argv[2])\n"
            "s.socket = c.wrap_socket(s.socket, server_side=True)\n"
            "open(sys.argv[3], 'w').write(str(s.server_address[1]))\n"
            "s.timeout = 20\n"
            "s.handle_request()\n");
  std::string run = "python3 " + dir.File("server.py") + " " + cert + " " + key + " " + port + " &";
  ASSERT_EQ(system(run.c_str()), 0);
  std::string p;
  // The port is written only after the socket listens, so a number read here can be connected to.
  // A missing or empty file leaves p empty, and the loop tries again for about 10 seconds.
  for (int i = 0; i < 500 && p.empty(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    std::ifstream f(port);
    std::getline(f, p);
  }
  ASSERT_FALSE(p.empty());
  TUpdateSettings s = Settings("");
  s.WebBase = "https://127.0.0.1:" + p + "/";
  TUpdateOutcome o = FetchUpdateOutcome(s);
  EXPECT_EQ(o.Result, urFailed);  // a certificate nobody vouches for
  EXPECT_NE(o.Error.find("certificate"), std::string::npos) << o.Error;
}

TEST_F(UpdateTest, AnAutomaticNoticeWaitsForTheFullScreenSaverOrGoesToTheLogOnly) {
  // A version text with bytes that are no text: never shown or logged raw.
  Server.Route("/new/version.txt", THttpServer::Text("9.0.0.0\x1b[2J\xff"));
  // Claims to log every level, so that no message is held back from the checks below. Both forms
  // of Add end in Lines.
  struct TLines : TLogger {
    std::vector<std::string> Lines;
    void Add(const std::string& Line, TMessageLevel) override { Lines.push_back(Line); }
    void Add(double, const std::string& Line, TMessageLevel Level) override { Add(Line, Level); }
    bool WouldLog(TMessageLevel) const override { return true; }
    TMessageLevel LoggingLevel() const override { return mlDebug; }
    void SetLoggingLevel(TMessageLevel) override {}
  } log;
  // MainLog is about to point to a local object, so the previous logger must be put back before
  // the test ends.
  TLogger* previous = MainLog;
  MainLog = &log;
  TScriptedAnswers answers;
  TUpdateChecker::TNoticeWay way = TUpdateChecker::nwHold;
  for (const bool logOnly : {false, true}) {
    SCOPED_TRACE(logOnly ? "log only" : "shown after the hold");
    TUpdateChecker checker;
    checker.NoticeWay = [&] { return way; };
    // The first turn leaves way at nwShow, and the lambda reads it by reference at each call, so
    // the hold has to be set again before the start.
    way = TUpdateChecker::nwHold;
    ASSERT_TRUE(checker.Start(false, Settings("new/")));
    for (int i = 0; i < 100; ++i) {
      EXPECT_FALSE(checker.Poll());  // held while the saver runs full screen
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(answers.Shown.empty());
    EXPECT_TRUE(checker.Busy());
    way = logOnly ? TUpdateChecker::nwLogOnly : TUpdateChecker::nwShow;
    EXPECT_TRUE(checker.Poll());
    EXPECT_EQ(answers.Shown.size(), logOnly ? 0u : 1u);
    answers.Shown.clear();
  }
  MainLog = previous;
  bool escaped = false;
  for (const std::string& line : log.Lines) {
    EXPECT_EQ(line.find('\xff'), std::string::npos) << line;
    EXPECT_EQ(line.find('\x1b'), std::string::npos) << line;
    // The message puts the text in quotes and spells the two raw bytes out as \x1B and \xFF. One
    // such line among all those logged is enough.
    escaped |= line.find("'\"9.0.0.0\\x1B[2J\\xFF\"' received") != std::string::npos;
  }
  EXPECT_TRUE(escaped);
  // A notice held when the program ends goes to the log.
  TUpdateChecker held;
  held.NoticeWay = [] { return TUpdateChecker::nwHold; };
  ASSERT_TRUE(held.Start(false, Settings("new/")));
  // Retried while the fetch is still running. Once it returns true the checker is no longer busy,
  // without a Poll and without a message shown.
  for (int i = 0; i < 1000 && !held.DeliverHeldToLog(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_FALSE(held.Busy());
  EXPECT_TRUE(answers.Shown.empty());
  // An ordinary version gets neither quotes nor escapes.
  EXPECT_EQ(VersionForText("1.2.3.4"), "1.2.3.4");
}
