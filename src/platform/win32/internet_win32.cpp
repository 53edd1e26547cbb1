/*
 * Sends one HTTP request through WinINet and returns the response for reading. Send opens a
 * session, then a connection to the host, then a request, setting the timeouts on each one. It
 * sends a POST with a form header when a post body is given and a GET otherwise. All three handles
 * then pass to Win32Response, which keeps them open while the caller reads the status, length and
 * body. A failed step returns nullptr, and the handles made so far close as they go out of scope.
 */
#include "platform/win32/internet_win32.h"

#include <algorithm>
#include <cwchar>
#include <iterator>

#include "platform/win32/handle.h"
#include "platform/win32/wide.h"
#include "platform/win32/win_api.h"

#include <wininet.h>

namespace morvanta::platform::win32 {
namespace {

struct InternetDeleter {
  static HINTERNET Invalid() { return nullptr; }
  static void Close(HINTERNET h) { ::InternetCloseHandle(h); }
};
using InternetHandle = UniqueHandle<HINTERNET, InternetDeleter>;

// Empty text becomes null, so the call sees the argument as not given, for example no user name or
// no referer.
const wchar_t* OrNull(const std::wstring& text) { return text.empty() ? nullptr : text.c_str(); }

class Win32Response : public HttpResponse {
 public:
  // Members close request, connection, session: the reverse of their declaration.
  Win32Response(InternetHandle session, InternetHandle connection, InternetHandle request)
      : session_(std::move(session)),
        connection_(std::move(connection)),
        request_(std::move(request)) {}

  // Asks for the status as a number rather than as text; a failed query returns 0.
  int StatusCode() override {
    DWORD code = 0, size = sizeof code;
    if (!::HttpQueryInfoW(request_.Get(), HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &code,
                          &size, nullptr))
      return 0;
    return static_cast<int>(code);
  }

  std::optional<uint64_t> ContentLength() override {
    wchar_t text[64] = {};
    // The size is in bytes and leaves room for one NUL after the text: 64 characters make 126
    // bytes.
    DWORD size = sizeof text - sizeof text[0];  // bytes
    if (!::HttpQueryInfoW(request_.Get(), HTTP_QUERY_CONTENT_LENGTH, text, &size, nullptr))
      return std::nullopt;
    wchar_t* end = nullptr;
    // Parses the leading digits: "1234" gives 1234 and "12x" gives 12. Text with no digits returns
    // nullopt, and so does a missing header, because the query then fails.
    const unsigned long long value = std::wcstoull(text, &end, 10);
    if (end == text) return std::nullopt;
    return value;
  }

  std::optional<size_t> Read(uint8_t* buffer, size_t capacity) override {
    // Only what has come: a read for more waits until it is all there, so a server sending
    // a byte at a time would hold the caller past any limit it keeps between reads.
    DWORD available = 0;
    // A failed query returns nullopt, and a count of zero returns 0 without reading.
    if (!::InternetQueryDataAvailable(request_.Get(), &available, 0, 0)) return std::nullopt;
    if (available == 0) return 0;
    DWORD read = 0;
    // Takes the smaller of the room given and what is waiting: a capacity of 4096 with 100 bytes
    // waiting reads 100.
    const DWORD want = static_cast<DWORD>(std::min<size_t>(capacity, available));
    if (!::InternetReadFile(request_.Get(), buffer, want, &read)) return std::nullopt;
    return read;
  }

 private:
  InternetHandle session_;
  InternetHandle connection_;
  InternetHandle request_;
};

}  // namespace

std::unique_ptr<HttpResponse> Win32Internet::Send(const HttpRequest& r) {
  const std::wstring agent = Wide(r.agent), host = Wide(r.host), userName = Wide(r.userName),
                     password = Wide(r.password), path = Wide(r.path), referer = Wide(r.referer),
                     accept = Wide(r.acceptTypes);
  InternetHandle session(
      ::InternetOpenW(OrNull(agent), INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0));
  if (!session) return nullptr;
  // Set on every handle: which handle's setting a system takes over to the next differs
  // (Wine takes the connect timeout from the session, the others only from the request).
  const auto setTimeouts = [&r](HINTERNET handle) {
    const auto set = [handle](DWORD option, uint32_t ms) {
      // A timeout of 0 leaves the system's own setting in place.
      if (ms == 0) return;
      DWORD value = ms;
      ::InternetSetOptionW(handle, option, &value, sizeof value);
    };
    set(INTERNET_OPTION_CONNECT_TIMEOUT, r.connectTimeoutMs);
    set(INTERNET_OPTION_SEND_TIMEOUT, r.receiveTimeoutMs);
    set(INTERNET_OPTION_RECEIVE_TIMEOUT, r.receiveTimeoutMs);
  };
  setTimeouts(session.Get());
  InternetHandle connection(::InternetConnectW(session.Get(), host.c_str(), r.port,
                                               OrNull(userName), OrNull(password),
                                               INTERNET_SERVICE_HTTP, 0, 0));
  if (!connection) return nullptr;
  setTimeouts(connection.Get());
  // WinINet takes the accept types as a list ended by null; here it always holds one entry, even
  // when that entry is empty text.
  const wchar_t* acceptTypes[] = {accept.c_str(), nullptr};
  const bool post = !r.postQuery.empty();
  DWORD flags = INTERNET_FLAG_NO_UI;
  // Without the cache, the reload flag fetches from the server and the second flag keeps the
  // response out of the cache.
  if (!r.useCache) flags |= INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE;
  InternetHandle request(::HttpOpenRequestW(connection.Get(), post ? L"POST" : L"GET",
                                            path.c_str(), L"HTTP/1.0", OrNull(referer),
                                            acceptTypes, flags, 0));
  if (!request) return nullptr;
  setTimeouts(request.Get());
  static const wchar_t kFormHeader[] = L"Content-Type: application/x-www-form-urlencoded";
  // The body goes as the bytes it is.
  std::string body = r.postQuery;
  // The body is copied because HttpSendRequestW takes a non-const pointer. The header length
  // leaves out the array's final NUL.
  const BOOL sent =
      post ? ::HttpSendRequestW(request.Get(), kFormHeader,
                                static_cast<DWORD>(std::size(kFormHeader) - 1), body.data(),
                                static_cast<DWORD>(body.size()))
           : ::HttpSendRequestW(request.Get(), nullptr, 0, nullptr, 0);
  if (!sent) return nullptr;
  // The handles pass in their opening order, so the response closes the request first and the
  // session last.
  return std::make_unique<Win32Response>(std::move(session), std::move(connection),
                                         std::move(request));
}

}  // namespace morvanta::platform::win32
