/*
 * Turns the program's argument list into the settings that main reads, and refuses bad input with
 * a message to print. Parse walks the list once, passes a switch it does not handle itself to
 * ParseServicesSwitch, and checks combinations of switches after the walk. CheckOutputsOutside is
 * a separate, later step, because it needs the data folder, which main settles from the parsed
 * result. It follows links to find where an output would land, then compares paths and file
 * identities. After an error, switches read earlier stay stored, so the object is not meant for
 * use then.
 */
#include "CommandLine.h"

#include <sys/stat.h>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <type_traits>

#include "sdk/backend/DependencyStatus.h"

namespace {

// The whole text must be the number: "12abc" stops at the "a" and fails, and so do a leading space
// or plus sign. Floating-point types also accept "inf" and "nan", so callers check the range
// themselves. On failure `out` may be left unset.
template <class T>
bool ParseNumber(const std::string& text, T& out) {
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, out);
    if constexpr (std::is_floating_point_v<T>) {
        // A number written in full but too small or too large for T: the nearest value (0 or a
        // subnormal, infinity), which the range checks then judge like any other.
        if (ec == std::errc::result_out_of_range && ptr == end) {
            // from_chars leaves `out` untouched when the number is out of range, so the text is
            // read a second time. As a double, "1e999" becomes infinity and "1e-999" becomes 0.
            out = std::is_same_v<T, float> ? std::strtof(text.c_str(), nullptr)
                                           : static_cast<T>(std::strtod(text.c_str(), nullptr));
            return true;
        }
    }
    // A whole number too large for T fails here, since the rescue above covers floating-point
    // types alone: "99999999999" is refused for a 32-bit int.
    return ec == std::errc() && ptr == end && !text.empty();
}

// Why `text` cannot name a file to read or write, or nothing when it can.
std::optional<std::string> NotAFile(const std::string& option, const std::string& text) {
    if (text.empty()) return option + " needs a file name, not an empty value";
    std::error_code ec;
    // With an error code passed in, a name that does not exist yields false instead of an
    // exception, so an output file may be new.
    if (std::filesystem::is_directory(text, ec)) return option + ": '" + text + "' is a folder, not a file";
    return std::nullopt;
}

// Where a file name leads: the file's own links followed (also one that points at nothing yet), then
// the real path of the folder holding it.
std::filesystem::path WhereItLeads(const std::string& name) {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::path p = fs::absolute(name, ec).lexically_normal();
    // The bound ends a loop of links, such as a to b and back to a, which would otherwise spin
    // forever.
    for (int hops = 0; hops < 40; ++hops) {
        // symlink_status looks at the link itself, so a link whose target does not exist yet is
        // still followed.
        if (!fs::is_symlink(fs::symlink_status(p, ec))) break;
        fs::path target = fs::read_symlink(p, ec);
        if (ec) break;
        // A relative target counts from the folder holding the link: /tmp/out pointing to
        // ../data/x leads to /data/x.
        p = (target.is_absolute() ? target : p.parent_path() / target).lexically_normal();
    }
    // The weak form resolves the part of the path that exists and keeps the rest, so a folder not
    // made yet is no error.
    fs::path folder = fs::weakly_canonical(p.parent_path(), ec);
    return (ec ? p.parent_path() : folder) / p.filename();
}

// Compares whole path components, not characters, so /d/save2/log is not inside /d/save. Both
// paths must already be absolute and resolved the same way, because nothing is looked up on disk
// here.
bool IsInside(const std::filesystem::path& file, const std::filesystem::path& folder) {
    auto f = file.begin();
    for (auto d = folder.begin(); d != folder.end(); ++d, ++f) {
        if (d->empty() && std::next(d) == folder.end()) break;  // a trailing separator
        if (f == file.end() || *f != *d) return false;
    }
    // Something must be left after the folder's own components: /d/save/log leaves "log" and is
    // inside, while /d/save itself leaves nothing and is not.
    return f != file.end();
}

// A file elsewhere that is a second name (a hard link) of a file of the data folder.
bool SharesAFileOf(const std::filesystem::path& file, const std::filesystem::path& folder) {
    namespace fs = std::filesystem;
    struct stat target {};
    // A link count below 2 means the file has no second name, so the walk through the folder is
    // skipped. A file that does not exist yet ends here too.
    if (::stat(file.c_str(), &target) != 0 || !S_ISREG(target.st_mode) || target.st_nlink < 2) return false;
    std::error_code ec;
    int looked = 0;
    for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end && looked < 10000;
         it.increment(ec), ++looked) {
        struct stat entry {};
        // Inode numbers repeat between file systems, so the device must match as well. lstat
        // compares a symbolic link in the folder as itself, not as the file it points to.
        if (::lstat(it->path().c_str(), &entry) == 0 && entry.st_dev == target.st_dev && entry.st_ino == target.st_ino)
            return true;
    }
    return false;
}

}  // namespace

// main calls this after Parse has succeeded and the data folder is set, but before it opens the
// trace file, so a refused name is not opened first.
std::optional<std::string> CommandLine::CheckOutputsOutside(const std::string& dataFolder) const {
    std::error_code ec;
    std::filesystem::path folder = std::filesystem::weakly_canonical(std::filesystem::absolute(dataFolder, ec), ec);
    if (ec) return std::nullopt;
    const std::pair<const char*, const std::string*> outputs[] = {{"--trace", &traceFile},
                                                                  {"--screenshot", &screenshotFile}};
    for (auto& [option, name] : outputs) {
        // An empty name means the switch was not given, since Parse refuses an empty value for
        // both.
        if (name->empty()) continue;
        std::filesystem::path leads = WhereItLeads(*name);
        // The path test finds names that lead into the folder; the second finds an outside name
        // for the same file, which no path comparison can show.
        if (IsInside(leads, folder) || SharesAFileOf(leads, folder))
            return std::string(option) + ": '" + *name + "' is inside the data folder '" + dataFolder +
                   "'; writing there could overwrite the saved progress (choose a file elsewhere)";
    }
    return std::nullopt;
}

// The switches of the outside services: nothing when args[i] is none of them, an empty text when it
// was read, else the error.
std::optional<std::string> CommandLine::ParseServicesSwitch(const std::vector<std::string>& args, size_t& i) {
    // `a` stays bound to the option's name when `i` moves on to the value below, so the messages
    // can still quote it.
    const std::string& a = args[i];
    std::string* target = a == "--remote-config"    ? &remoteConfig
                          : a == "--social-fixture" ? &socialFixture
                          : a == "--app-link"       ? &appLink
                          : a == "--social-login"   ? &socialLogin
                          : a == "--backend-status" ? &backendStatus
                                                    : nullptr;
    if (!target) return std::nullopt;
    if (i + 1 >= args.size()) return a + " needs a value";
    // `i` is the caller's loop index, so advancing it keeps Parse from reading the value as the
    // next switch.
    const std::string& v = args[++i];
    auto bad = [&](const char* what) { return a + ": '" + v + "' is not " + what; };
    if (v.empty()) return bad("a value");
    if (a == "--remote-config" && v.find("://") != std::string::npos && v.rfind("http://", 0) != 0 && v.rfind("https://", 0) != 0)
        return bad("a file or an http:// or https:// link");
    if (a == "--social-login" && v != "allow" && v != "cancel" && v != "error") return bad("allow, cancel or error");
    sdk::backend::DependencyStatus status;
    // The parsed status serves as a check and is then dropped; the text itself is stored.
    if (a == "--backend-status" && !sdk::backend::ParseDependencyStatus(v.c_str(), status))
        return bad("a dependency status (Available, UnavailableDisabled, UnavailableInvalid, UnavailableMissing, "
                   "UnavailablePermission, UnavailableUpdaterequired, UnavailableUpdating, UnavailableOther)");
    *target = v;
    // An empty text still counts as a result, which tells Parse that the switch was recognised and
    // read.
    return std::string();
}

// The text is printed exactly as laid out here, line breaks and columns included. Nothing ties it
// to Parse, so a switch added or changed there must be edited here by hand.
const char* CommandLine::Usage() {
    return R"(Usage: haulstrap [options]

Strap the cargo down, press start, and keep it on the truck.

Options:
  --help                 show this help and exit
  --version              show the version and exit
  --headless             no window, no GPU, no sound device; fixed frame time (1/60 s)
  --data-dir DIR         where saved progress lives (default: $XDG_DATA_HOME/haulstrap
                         or ~/.local/share/haulstrap); one game at a time saves there, and no
                         output file of the switches below may be inside it
  --level N              play level N first (the saved record is untouched until the game saves)
  --seconds S            quit after S simulated seconds
  --frames N             quit after N frames
  --levels-played N      quit as soon as the Nth level has ended (won or lost)
  --script FILE          timed input actions, one JSON object per line
  --plans FILE           play many input plans of the level, one JSON array of script actions
                         a line, and print each plan's outcome as a JSON line (needs --headless)
  --whole-drives         with --plans: play a lost plan on until the level ends, not only until
                         its loss is certain (its longest drawn strap then covers every frame)
  --bot strap|naive|idle built-in player: strap each clip into its buckle, strap as a first-time
                         player would (each strap across to the buckle nearest its anchor's
                         height), or press start without strapping
  --trace FILE           write an event trace, one JSON object per line
  --screenshot FILE      write a PNG of the window ...
  --screenshot-at S      ... at simulated second S (default: the last frame)
  --seed N               seed of every random draw
  --online 0|1           network reachability (default 1)
  --ads-fill F           fill rate of the sandbox ad network, 0 to 1 (default 1)
  --fps N                frames a second: the window is held to N, a headless run steps 1/N s a frame
                         (default 60 headless); physics keeps its fixed step whatever N is
  --drop-offset X,Y      the built-in player and scripts drop clips X,Y world units off each
                         buckle's snap point (default 0,0)
  --quality low|medium|high  graphics quality (default: low on software GL, else high)
  --remote-config SOURCE remote configuration from a JSON file or an http(s) link
  --social-fixture FILE  what the sandbox social network knows (default assets/social/sandbox.json)
  --app-link URL         the link the game was opened with
  --social-login MODE    answer to login prompts: allow, cancel or error (default: ask in a window,
                         allow headless)
  --backend-status S     what the backend's dependency check reports (Available, UnavailableMissing, ...)
)";
}

// Reads from left to right and stops at the first error. A switch given twice keeps its last
// value. --help does not cut the walk short: "--help --level x" is still an error.
std::optional<std::string> CommandLine::Parse(const std::vector<std::string>& args) {
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Takes the next argument whatever it looks like, so "--drop-offset -0.1,0" works although
        // the value starts with a dash. It moves `i` past the value; without that, the loop would
        // treat the value as a switch.
        auto value = [&](std::string& out) -> bool {
            if (i + 1 >= args.size()) return false;
            out = args[++i];
            return true;
        };
        std::string v;
        auto missing = [&] { return std::optional<std::string>(a + " needs a value"); };
        auto bad = [&](const char* what) { return std::optional<std::string>(a + ": '" + v + "' is not " + what); };
        if (a == "--help" || a == "-h") help = true;
        else if (a == "--version") version = true;
        else if (a == "--headless") headless = true;
        else if (a == "--data-dir") {
            if (!value(v)) return missing();
            if (v.empty()) return bad("a folder");
            dataDir = v;
        } else if (a == "--level") {
            if (!value(v)) return missing();
            int n;
            // `n` has no value until ParseNumber succeeds, so the parse must come before the range
            // test.
            if (!ParseNumber(v, n) || n < 1) return bad("a level number (1 or more)");
            level = n;
        } else if (a == "--seconds") {
            if (!value(v)) return missing();
            double s;
            // Written as !(s > 0) to refuse NaN too, for which each comparison is false. "1e999"
            // arrives as infinity and is stopped by isfinite, and "1e-999" arrives as 0 and fails
            // the first test.
            if (!ParseNumber(v, s) || !(s > 0) || !std::isfinite(s)) return bad("a positive number of seconds");
            seconds = s;
        } else if (a == "--frames") {
            if (!value(v)) return missing();
            uint64_t n;
            // "-1" fails to parse for an unsigned type instead of wrapping round to a huge count.
            if (!ParseNumber(v, n) || n == 0) return bad("a positive number of frames");
            frames = n;
        } else if (a == "--levels-played") {
            if (!value(v)) return missing();
            int n;
            if (!ParseNumber(v, n) || n < 1) return bad("a positive number of levels");
            levelsPlayed = n;
        } else if (a == "--script") {
            if (!value(v)) return missing();
            if (auto why = NotAFile(a, v)) return why;
            scriptFile = v;
        } else if (a == "--plans") {
            if (!value(v)) return missing();
            if (auto why = NotAFile(a, v)) return why;
            plansFile = v;
        } else if (a == "--whole-drives") {
            wholeDrives = true;
        } else if (a == "--bot") {
            if (!value(v)) return missing();
            if (v != "strap" && v != "naive" && v != "idle") return bad("a bot mode (strap, naive or idle)");
            bot = v;
        } else if (a == "--trace") {
            if (!value(v)) return missing();
            // Whether the file lies in the data folder cannot be judged yet, since --data-dir may
            // still follow; CheckOutputsOutside does that later.
            if (auto why = NotAFile(a, v)) return why;
            traceFile = v;
        } else if (a == "--screenshot") {
            if (!value(v)) return missing();
            if (auto why = NotAFile(a, v)) return why;
            screenshotFile = v;
        } else if (a == "--screenshot-at") {
            if (!value(v)) return missing();
            double s;
            // Zero is allowed here. NaN passes the s < 0 test, so isfinite has to catch it.
            if (!ParseNumber(v, s) || s < 0 || !std::isfinite(s)) return bad("a time in seconds");
            screenshotAt = s;
        } else if (a == "--seed") {
            if (!value(v)) return missing();
            uint64_t n;
            // Zero is a valid seed, because the optional member tells it apart from no seed given.
            if (!ParseNumber(v, n)) return bad("a whole number");
            seed = n;
        } else if (a == "--online") {
            if (!value(v)) return missing();
            if (v != "0" && v != "1") return bad("0 or 1");
            // Storing false differs from leaving the member unset: main changes the reachability
            // when the switch was given, and otherwise leaves it alone.
            online = v == "1";
        } else if (a == "--ads-fill") {
            if (!value(v)) return missing();
            // Read as a double: a tiny rate such as 1e-300 is below the smallest float, yet a fine rate.
            double f;
            if (!ParseNumber(v, f) || !(f >= 0 && f <= 1)) return bad("a fill rate between 0 and 1");  // NaN too
            // The range is checked before narrowing; a rate such as 1e-300 then becomes 0 as a
            // float.
            adsFill = static_cast<float>(f);
        } else if (a == "--fps") {
            if (!value(v)) return missing();
            int n;
            // A headless run divides by this number to get its frame time, so zero must not get
            // through; 1000 gives steps of 1 ms.
            if (!ParseNumber(v, n) || n < 1 || n > 1000) return bad("a frame rate from 1 to 1000");
            fps = n;
        } else if (a == "--drop-offset") {
            if (!value(v)) return missing();
            size_t comma = v.find(',');
            float x, y;
            // The comma test comes first because the two substr calls depend on it. "0.1,-0.2"
            // gives x 0.1 and y -0.2, while "1,2,3" fails since "2,3" is not one number.
            if (comma == std::string::npos || !ParseNumber(v.substr(0, comma), x) || !ParseNumber(v.substr(comma + 1), y) ||
                !std::isfinite(x) || !std::isfinite(y) || std::abs(x) > 1 || std::abs(y) > 1)
                return bad("an offset X,Y of at most 1 unit each");
            dropOffset = std::make_pair(x, y);
        } else if (a == "--quality") {
            if (!value(v)) return missing();
            if (v != "low" && v != "medium" && v != "high") return bad("a quality (low, medium or high)");
            quality = v;
        } else if (auto services = ParseServicesSwitch(args, i)) {
            // An empty text means the switch was read, so the loop goes on.
            if (!services->empty()) return services;
        } else {
            return "unknown option '" + a + "' (see --help)";
        }
    }
    // These checks wait until the whole list is read, so the switches may come in either order.
    if (screenshotAt && screenshotFile.empty()) return std::string("--screenshot-at needs --screenshot FILE");
    if (wholeDrives && plansFile.empty()) return std::string("--whole-drives goes with --plans FILE");
    if (!plansFile.empty()) {
        // main builds a plan runner beside any bot or script player, so the combinations are
        // refused here, before any of them is made.
        if (!headless) return std::string("--plans needs --headless");
        if (!scriptFile.empty() || !bot.empty()) return std::string("--plans plays its own plans: leave out --script and --bot");
        if (!traceFile.empty()) return std::string("--plans prints each plan's outcome; it writes no trace (leave out --trace)");
    }
    return std::nullopt;
}
