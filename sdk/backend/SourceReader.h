#pragma once
#include <string>

namespace sdk::backend {

// Reads a remote-configuration source: an http:// or https:// link (libcurl, with a connect and a
// total time limit, at most 1 MiB, no redirects to other schemes) or a file path (a regular file of
// at most 1 MiB, checked before reading). Returns false with `error` set when nothing usable arrived
// (unreachable, a status of 400 or more, an unreadable file, a FIFO or device).
bool ReadSource(const std::string& source, std::string& text, std::string& error);

// Quitting: every link read under way ends at once (false, "the request was cancelled"), and so
// does every later one, for the rest of the process (an engine reset in tests allows them again).
void CancelLinkReads();

// The source as it may appear in a log line: a link loses its query and user part (they may carry
// credentials).
std::string SourceForLog(const std::string& source);

}  // namespace sdk::backend
