#pragma once
#include <string>

namespace sdk::backend {

// Reads a remote-configuration source: an http:// or https:// link (libcurl, with a connect and a
// total time limit, at most 1 MiB, no redirects to other schemes) or a file path (a regular file of
// at most 1 MiB, checked before reading). Returns false with `error` set when nothing usable arrived
// (unreachable, a status of 400 or more, an unreadable file, a FIFO or device).
bool ReadSource(const std::string& source, std::string& text, std::string& error);

// The source as it may appear in a log line: a link loses its query and user part (they may carry
// credentials).
std::string SourceForLog(const std::string& source);

}  // namespace sdk::backend
