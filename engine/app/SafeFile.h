#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

// The one way the game reads a file handed to it from outside (or found in its data folder) and the
// one way it writes a file of its data folder.
//
// Reading: the path is opened without blocking (a FIFO with no writer cannot stall the caller),
// checked to be a regular file (a FIFO, device, socket or folder is refused with a message naming the
// path and what it is), its size checked against the cap for its kind before anything is read, and
// read with a bound (a file that grows meanwhile, or one whose size the system does not report, is
// still cut off at the cap). With `links` NO_FOLLOW a symbolic link at the path is refused too.
//
// Writing: a temporary file beside the target (`<path>.tmp`) is created exclusively and never through
// a link (O_CREAT|O_EXCL|O_NOFOLLOW), written, synced and renamed over the target; then the folder is
// synced so the rename lasts. Whatever was at the temporary name (a stale file, a planted link) is
// removed first, never followed. A failed write (a full disk) removes the temporary file, leaves the
// previous file as it was and is reported.
//
// Appending: the file is opened with O_APPEND|O_NOFOLLOW and must be a regular file with no other
// name (a symbolic or hard link planted at the path is refused); a failed append is cut back to the
// file's previous length.
class SafeFile {
public:
    // Size caps, per kind of file, well above the largest file of that kind the game ships or writes.
    static constexpr size_t ASSET_CAP = size_t{16} << 20;        // scenes, templates, settings (largest ~140 KiB)
    static constexpr size_t PREFERENCES_CAP = size_t{64} << 20;  // prefs.json (a million keys is ~30 MiB)
    static constexpr size_t SCRIPT_CAP = size_t{4} << 20;        // --script input scripts
    static constexpr size_t FIXTURE_CAP = size_t{4} << 20;       // the social sandbox's fixture
    static constexpr size_t REPLY_CAP = size_t{1} << 20;         // a remote-configuration reply
    static constexpr size_t SAVED_CONFIG_CAP = size_t{4} << 20;  // remote_config.json (a reply's values)
    static constexpr size_t SMALL_CAP = size_t{4} << 10;         // one-line files: device id, push token

    enum class Links { FOLLOW, NO_FOLLOW };

    // Reads the whole file at `path` into `text`. False with `error` naming the path and what is wrong;
    // `missing` (when given) tells a file that is not there from one that cannot be read.
    static bool Read(const std::string& path, size_t cap, std::string& text, std::string& error,
                     Links links = Links::FOLLOW, bool* missing = nullptr);

    // Replaces the file at `path` with `text` (see above). False with `error`; the old file is kept.
    // `failAfter` (tests): the write fails as on a full disk after that many bytes.
    static bool Write(const std::string& path, std::string_view text, std::string& error,
                      std::optional<size_t> failAfter = std::nullopt);

    // Adds `text` at the end of the file at `path`, made when missing. False with `error`; the file
    // keeps its previous length. OWN_LINE: when the file does not end with a line break (its last
    // line torn by a kill), one goes first, so the text never joins that line.
    enum Placement { AS_IS, OWN_LINE };
    static bool Append(const std::string& path, std::string_view text, std::string& error, Placement placement = AS_IS);

    // Test hook: every write or append from now fails with "No space left on device" after this many
    // bytes of it (nothing: writes work again). For the whole process.
    static void FailWritesAfter(std::optional<size_t> bytes);

    // The size in a log line: "1 MiB", "4 KiB", "123 bytes".
    static std::string SizeText(size_t bytes);
};

}  // namespace engine
