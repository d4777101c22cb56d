/*
 * Loads a source into a string, taking it as an HTTP link or a file path by its prefix. A link
 * read blocks its caller while it drives one transfer through its own libcurl multi handle. Reads
 * under way share a set of those handles and a cancel flag: cancelling raises the flag and wakes
 * each handle, and every read loop tests the flag before its next step. The flag stays up until an
 * engine reset lowers it.
 */
#include "sdk/backend/SourceReader.h"

#ifndef __EMSCRIPTEN__
#include <curl/curl.h>
#endif

#include <atomic>
#include <mutex>
#include <set>

#include "engine/app/EngineState.h"
#include "engine/app/SafeFile.h"

namespace sdk::backend {

namespace {

constexpr size_t kMaxReply = engine::SafeFile::REPLY_CAP;
constexpr long kConnectSeconds = 3;
constexpr long kTotalSeconds = 8;

// The match is case-sensitive and anchored at the start; any other text is treated as a file path.
bool IsLink(const std::string& s) { return s.rfind("http://", 0) == 0 || s.rfind("https://", 0) == 0; }

// Called by libcurl for each piece of the body. The size is tested before appending, so the text
// never grows past kMaxReply; the short count surfaces in ReadLink as CURLE_WRITE_ERROR.
[[maybe_unused]] size_t Collect(char* data, size_t size, size_t count, void* user) {
    auto* out = static_cast<std::string*>(user);
    size_t n = size * count;
    if (out->size() + n > kMaxReply) return 0;  // ends the transfer with an error
    out->append(data, n);
    return n;
}

// Requests under way, woken by CancelLinkReads; once cancelled, no request waits any more.
std::mutex _readsMutex;
// Atomic because the read loops test it without taking the mutex.
std::atomic<bool> _cancelled{false};
#ifndef __EMSCRIPTEN__
// Guarded by _readsMutex. A handle is listed only while it is alive, since CancelLinkReads calls
// into every entry.
std::set<CURLM*> _reads;
#endif
const int _reset = engine::EngineState::AddReset([] { _cancelled = false; });

#ifdef __EMSCRIPTEN__
// The browser build has no libcurl: links are not read there.
bool ReadLink(const std::string&, std::string&, std::string& error) {
    error = "this build reads no http(s) links";
    return false;
}
#else
bool ReadLink(const std::string& url, std::string& text, std::string& error) {
    static std::once_flag init;
    // Threads that make their first read together wait here until libcurl's global set-up is done.
    std::call_once(init, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    CURL* curl = curl_easy_init();
    if (!curl) {
        error = "the HTTP client could not be started";
        return false;
    }
    char message[CURL_ERROR_SIZE] = {0};
    text.clear();
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    // Keeps libcurl from using signals for its timeouts, which would affect the whole process when
    // reads run on several threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, kConnectSeconds);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, kTotalSeconds);
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, Collect);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &text);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, message);
    // Driven through a multi handle, so that CancelLinkReads can wake the wait at once.
    CURLM* multi = curl_multi_init();
    if (!multi || curl_multi_add_handle(multi, curl) != CURLM_OK) {
        if (multi) curl_multi_cleanup(multi);
        curl_easy_cleanup(curl);
        error = "the HTTP client could not be started";
        return false;
    }
    {
        // Listed before the loop first tests the flag, so a cancel cannot slip between: an earlier
        // one has already set the flag, a later one finds the handle here.
        std::lock_guard lock(_readsMutex);
        _reads.insert(multi);
    }
    CURLcode code = CURLE_OK;
    bool finished = false;
    // There are three ways out: finished is set, code holds a failure, or neither, which can only
    // mean a cancel.
    while (!_cancelled) {
        int running = 0;
        if (curl_multi_perform(multi, &running) != CURLM_OK) {
            code = CURLE_FAILED_INIT;
            break;
        }
        if (running == 0) {
            int left = 0;
            while (CURLMsg* msg = curl_multi_info_read(multi, &left))
                if (msg->msg == CURLMSG_DONE) code = msg->data.result;
            finished = true;
            break;
        }
        // Returns early on network activity or a wake-up; a wake-up sent just before this call
        // still ends the wait.
        if (curl_multi_poll(multi, nullptr, 0, 1000, nullptr) != CURLM_OK) {
            code = CURLE_FAILED_INIT;
            break;
        }
    }
    {
        // Must come before the handle is freed: CancelLinkReads holds the same lock while waking,
        // so it cannot reach a destroyed handle.
        std::lock_guard lock(_readsMutex);
        _reads.erase(multi);
    }
    long status = 0;
    // The status belongs to the easy handle and has to be read before its cleanup.
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    curl_multi_remove_handle(multi, curl);
    curl_multi_cleanup(multi);
    curl_easy_cleanup(curl);
    if (!finished && code == CURLE_OK) {
        error = "the request was cancelled: the game is quitting";
        return false;
    }
    if (code != CURLE_OK) {
        error = message[0] ? message : curl_easy_strerror(code);
        if (code == CURLE_WRITE_ERROR) error = "the reply is larger than 1 MiB";
        return false;
    }
    // libcurl counts a delivered error page as a successful transfer, so the HTTP status needs its
    // own test.
    if (status >= 400) {
        error = "the server answered HTTP " + std::to_string(status);
        return false;
    }
    return true;
}
#endif

}  // namespace

void CancelLinkReads() {
    std::lock_guard lock(_readsMutex);
    _cancelled = true;
#ifndef __EMSCRIPTEN__
    for (CURLM* multi : _reads) curl_multi_wakeup(multi);
#endif
}

bool ReadSource(const std::string& source, std::string& text, std::string& error) {
    if (IsLink(source)) return ReadLink(source, text, error);
    return engine::SafeFile::Read(source, kMaxReply, text, error);
}

std::string SourceForLog(const std::string& source) {
    if (!IsLink(source)) return source;
    // Cut first, so that a slash or @ inside the query cannot mislead the searches below.
    std::string s = source.substr(0, source.find_first_of("?#"));
    size_t scheme = s.find("://") + 3;
    size_t slash = s.find('/', scheme);
    // Searching backwards from the first slash ignores an @ in the path and takes the last one
    // before it, so a password containing @ goes completely. After the scheme, "u:p@h/c?k=1"
    // becomes "h/c".
    size_t at = s.rfind('@', slash == std::string::npos ? s.size() : slash);
    if (at != std::string::npos && at >= scheme) s.erase(scheme, at + 1 - scheme);
    return s;
}

}  // namespace sdk::backend
