// HTTP downloads through libcurl, bounded in protocol, redirects, time and size, because the
// other end is a web server we do not control.
#include <curl/curl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <memory>
#include <mutex>

#include "core/strings.h"
#include "core/version.h"
#include "platform/platform.h"
#include "services/update.h"

namespace {

// libcurl is opened on the first download instead of being linked: it and the TLS, name and
// protocol libraries it brings cost every start of the program a good part of its loading time,
// and most runs never download anything.
struct TCurlApi {
  decltype(&curl_global_init) GlobalInit = nullptr;
  decltype(&curl_easy_init) EasyInit = nullptr;
  decltype(&curl_easy_cleanup) EasyCleanup = nullptr;
  decltype(&curl_easy_setopt) EasySetopt = nullptr;
  decltype(&curl_easy_perform) EasyPerform = nullptr;
  decltype(&curl_easy_strerror) EasyStrerror = nullptr;
  std::string Error;  // why it could not be loaded; empty when it was
};

// Loaded once per process and kept: curl keeps global state between transfers.
const TCurlApi& Curl() {
  // The static is initialised once even when several threads arrive together; the others wait. A
  // failed load is remembered too, so later downloads report the same Error without trying again.
  static const TCurlApi api = [] {
    TCurlApi a;
    const char* name = "libcurl.so.4";
    std::string why;
    void* lib = OpenLibrary(name, why);
    if (!lib) {
      a.Error = std::string("The download library ") + name + " cannot be loaded: " + why;
      return a;
    }
    if (!BindLibraryEntry(lib, "curl_global_init", a.GlobalInit) || !BindLibraryEntry(lib, "curl_easy_init", a.EasyInit) ||
        !BindLibraryEntry(lib, "curl_easy_cleanup", a.EasyCleanup) || !BindLibraryEntry(lib, "curl_easy_setopt", a.EasySetopt) ||
        !BindLibraryEntry(lib, "curl_easy_perform", a.EasyPerform) || !BindLibraryEntry(lib, "curl_easy_strerror", a.EasyStrerror)) {
      // Clears the entries already bound, so the table is either complete or empty apart from
      // Error, which is what Perform tests.
      a = TCurlApi();
      a.Error = std::string("The download library ") + name + " lacks a function this program needs";
    }
    return a;
  }();
  return api;
}

struct TCurlDeleter {
  void operator()(CURL* c) const { Curl().EasyCleanup(c); }
};
using TCurlHandle = std::unique_ptr<CURL, TCurlDeleter>;

struct TFileCloser {
  void operator()(FILE* f) const { std::fclose(f); }
};

// Calls through the loaded table, so it may run only after Curl().Error was found empty; otherwise
// the pointer is null. The flag keeps two first downloads from initialising curl at the same time.
void GlobalInit() {
  static std::once_flag once;
  std::call_once(once, [] { Curl().GlobalInit(CURL_GLOBAL_DEFAULT); });
}

// Where the body goes: a string or a file, never more than Max bytes.
struct TSink {
  // One of Text and File is set by the caller; WriteBody looks at Text first and uses File only
  // when it is null.
  std::string* Text = nullptr;
  FILE* File = nullptr;
  size_t Max = 0;
  size_t Written = 0;
  bool Overflow = false;
  bool WriteFailed = false;
};

size_t WriteBody(char* Data, size_t Size, size_t Count, void* User) {
  TSink& s = *static_cast<TSink*>(User);
  size_t n = Size * Count;
  size_t take = n;
  // With Max 4096, Written 4000 and 200 bytes offered, 96 are kept and Overflow is set. A body of
  // exactly Max bytes does not overflow. Written never exceeds Max, so the subtraction cannot
  // wrap.
  if (s.Written + n > s.Max) {
    take = s.Max - s.Written;
    s.Overflow = true;
  }
  if (take) {
    if (s.Text)
      s.Text->append(Data, take);
    else if (std::fwrite(Data, 1, take, s.File) != take) {
      // Tells a failed write from a reached limit, since curl reports the same error code for
      // both.
      s.WriteFailed = true;
      return 0;
    }
    s.Written += take;
  }
  // Returning less than was offered makes curl end the transfer.
  return s.Overflow ? 0 : n;
}

// A result other than 0 makes curl abort the transfer, which Perform then raises as an ordinary
// download error. A null User means the transfer cannot be cancelled.
int Progress(void* User, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  auto* cancel = static_cast<const std::atomic<bool>*>(User);
  return (cancel && cancel->load()) ? 1 : 0;
}

void Perform(const std::string& Url, TSink& Sink, TOversize Oversize, const TDownloadLimits& Limits,
             const std::atomic<bool>* Cancel) {
  // Tested before Curl(), so an unsupported address is refused without loading the library.
  if (!StartsTextAscii(Url, "http://") && !StartsTextAscii(Url, "https://"))
    throw EDownloadError("Only http and https addresses are supported: " + Url);
  const TCurlApi& api = Curl();
  if (!api.Error.empty()) throw EDownloadError(api.Error);
  GlobalInit();
  TCurlHandle h(api.EasyInit());
  if (!h) throw EDownloadError("The HTTP client cannot be started");
  char error[CURL_ERROR_SIZE] = {};
  static const std::string agent = std::string(InternalName) + "/" + ProductVersion;
  CURL* c = h.get();
  api.EasySetopt(c, CURLOPT_ERRORBUFFER, error);
  api.EasySetopt(c, CURLOPT_URL, Url.c_str());
  api.EasySetopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
  api.EasySetopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  api.EasySetopt(c, CURLOPT_FOLLOWLOCATION, 1L);
  // The option function is variadic and reads a long here; an int32_t passed without the cast
  // would have the wrong size where long has 64 bits.
  api.EasySetopt(c, CURLOPT_MAXREDIRS, long(Limits.MaxRedirects));
  api.EasySetopt(c, CURLOPT_CONNECTTIMEOUT_MS, long(Limits.ConnectTimeoutMs));
  api.EasySetopt(c, CURLOPT_TIMEOUT_MS, long(Limits.TotalTimeoutMs));
  api.EasySetopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
  api.EasySetopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
  // Turns a status of 400 or above into an error; otherwise the server's error page would be
  // returned as the body.
  api.EasySetopt(c, CURLOPT_FAILONERROR, 1L);
  api.EasySetopt(c, CURLOPT_NOSIGNAL, 1L);  // time-outs without signals: we run on worker threads
  api.EasySetopt(c, CURLOPT_USERAGENT, agent.c_str());
  api.EasySetopt(c, CURLOPT_WRITEFUNCTION, WriteBody);
  api.EasySetopt(c, CURLOPT_WRITEDATA, &Sink);
  // Curl calls Progress only when this is 0.
  api.EasySetopt(c, CURLOPT_NOPROGRESS, 0L);
  api.EasySetopt(c, CURLOPT_XFERINFOFUNCTION, Progress);
  api.EasySetopt(c, CURLOPT_XFERINFODATA, const_cast<std::atomic<bool>*>(Cancel));
  // Refuses a body whose announced size is too large before it is transferred. Without an
  // announced size, the limit in WriteBody applies. With osCutOff the start of a long body is
  // wanted, so the option stays unset.
  if (Oversize == osFail) api.EasySetopt(c, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(Sink.Max));
  // Blocks until the transfer ends and runs both callbacks on this thread, so Sink needs no lock.
  CURLcode rc = api.EasyPerform(c);
  if (rc == CURLE_OK) return;
  // Reaching the limit arrives as a write error because WriteBody returned 0. A failed write of
  // the last piece can set both flags, and then it counts as a failure even with osCutOff.
  if (rc == CURLE_WRITE_ERROR && Sink.Overflow && !Sink.WriteFailed) {
    if (Oversize == osCutOff) return;
    throw EDownloadError("The file is larger than " + std::to_string(Sink.Max) + " bytes");
  }
  if (rc == CURLE_FILESIZE_EXCEEDED)
    throw EDownloadError("The file is larger than " + std::to_string(Sink.Max) + " bytes");
  if (Sink.WriteFailed) throw EDownloadError("The downloaded data cannot be written");
  // The buffer holds curl's detailed message; when it was left empty, the general text for the
  // code is used.
  std::string message = error[0] ? std::string(error) : std::string(api.EasyStrerror(rc));
  while (!message.empty() && (message.back() == '\n' || message.back() == '\r')) message.pop_back();
  throw EDownloadError(message);
}

}  // namespace

std::string DownloadToString(const std::string& Url, size_t MaxBytes, TOversize Oversize,
                             const TDownloadLimits& Limits, const std::atomic<bool>* Cancel) {
  std::string body;
  TSink sink;
  sink.Text = &body;
  sink.Max = MaxBytes;
  Perform(Url, sink, Oversize, Limits, Cancel);
  return body;
}

void DownloadFile(const std::string& Url, const std::string& FileName, const TDownloadLimits& Limits,
                  size_t MaxBytes) {
  LogAdd("Download file \"" + Url + "\"", mlDebug);
  if (access(FileName.c_str(), F_OK) == 0 && unlink(FileName.c_str()) != 0)
    throw EDownloadError("Cannot delete file " + FileName + ": " + SystemErrorText(errno));
  std::unique_ptr<FILE, TFileCloser> f(std::fopen(FileName.c_str(), "wb"));
  if (!f) throw EDownloadError("Cannot create file " + FileName + ": " + SystemErrorText(errno));
  TSink sink;
  sink.File = f.get();
  sink.Max = MaxBytes;
  try {
    // With osFail a file cut off at the limit is never kept as if it were whole. Nothing can
    // cancel this transfer; the limits alone bound it.
    Perform(Url, sink, osFail, Limits, nullptr);
    // The last bytes may still sit in the stream's buffer, so a full disk can show only here;
    // TFileCloser ignores what fclose returns.
    if (std::fflush(f.get()) != 0) throw EDownloadError("The downloaded data cannot be written");
  } catch (...) {
    // Closes the file before its removal, and the rethrow passes the original error on to the
    // caller.
    f.reset();
    unlink(FileName.c_str());
    throw;
  }
}
