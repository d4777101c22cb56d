#pragma once
#include <functional>
#include <string>

namespace engine {

enum class NetworkReachability { NotReachable, ReachableViaLocalAreaNetwork };

// Process-wide application state and requests.
class Application {
public:
    // Ends the main loop after the current frame; every live component gets OnApplicationQuit.
    static void Quit();
    // Quits as Quit does and has the program end with `exitCode` (not 0: the run failed, and the
    // caller has logged why). The first failure's code is kept.
    static void QuitWithError(int exitCode);
    // 0, or the code of the failure that ended the run.
    static int exitCode();
    static bool IsQuitRequested();
    static bool isPlaying();
    static inline int targetFrameRate = -1;  // -1: as fast as vsync allows
    static inline NetworkReachability internetReachability = NetworkReachability::ReachableViaLocalAreaNetwork;
    static inline bool isHeadless = false;
    // Nothing is written to the data folder in this run (another game has it, or it cannot be
    // written); its files are only read. Set at start-up, said once in the log then.
    static inline bool savingOff = false;
    // The program's name (the window title) and the name of its folders: the per-user data folder
    // ($XDG_DATA_HOME/<folderName>) and the installed <prefix>/share/<folderName>/. The game sets
    // both at start-up, before anything asks for the data folder, the assets or a window.
    static void SetIdentity(std::string productName, std::string folderName);
    static const std::string& productName();
    static const std::string& folderName();
    // The folder holding the running program ("" if the system does not say).
    static std::string executableDir();
    // Folder for saved files (the preference store lives here).
    static const std::string& persistentDataPath();
    static void SetPersistentDataPath(std::string path);
    // Opens an http(s) link in the desktop browser (headless: logged only). Other schemes are refused.
    static bool OpenURL(const std::string& url);
    static std::string version();
    // Frees memory the process no longer uses: purges asset caches and returns heap to the system.
    static void CollectMemory();
    // Called by CollectMemory: modules register the caches they can drop.
    static int AddMemoryPurger(std::function<void()> purge);

    static void ResetForTests();
};

}  // namespace engine
