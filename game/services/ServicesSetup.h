#pragma once
#include <string>

// Run options of the outside services, from the command line.
struct ServicesOptions {
    std::string remoteConfigSource;  // --remote-config: file or http(s) link
    std::string backendStatus;       // --backend-status: what the dependency check reports
    std::string socialFixture;       // --social-fixture: the sandbox network's fixture file
    std::string appLink;             // --app-link: the link the app was opened with
    std::string socialLogin;         // --social-login: allow, cancel or error ("" : ask in a window, allow headless)
    bool headless = false;
};

// Sets up the desktop backend and the social sandbox before the first scene loads.
void ConfigureServices(const ServicesOptions& options);
