// Dock-applet hosts beside Window Maker (Openbox, pekwm, FVWM, AfterStep,
// IceWM, JWM): their minimal configurations, kept in tools/hosts/ for the
// tests and the picture tools alike, written into a test's private HOME.
#pragma once

#include <string>
#include <vector>

// One applet a host's configuration names: the window name a swallowing
// host finds it by, and the command line that starts it.
struct HostApplet {
    std::string name;
    std::string command;
};

// A configuration file of tools/hosts/ and where it goes under HOME.
struct HostFile {
    std::string source;
    std::string target;
};

// One host of tools/hosts/hosts.list.
struct HostEntry {
    std::string name;
    bool shows_icon_window;      // else it swallows the main window whole
    bool starts_applets;         // it starts the applets its configuration names
    std::vector<HostFile> files; // its configuration
    std::string command;         // what starts it, for sh
};

// Every host of tools/hosts/hosts.list, in its order.
std::vector<HostEntry> hostList();

// The text of tools/hosts/SOURCE with every line that holds @COMMAND@
// written once for each applet, its @NAME@ and @COMMAND@ filled in.
std::string hostConfiguration(const std::string &source, const std::vector<HostApplet> &applets);

// Writes the files under `home`, making the folders they need; false if one
// could not be written.
bool writeHostFiles(const std::string &home, const std::vector<HostFile> &files,
                    const std::vector<HostApplet> &applets);

// PATH with the applet's build folder first: hosts start plain "orvane" as
// built, and its window name and class are then "orvane", as a user's are.
std::string appletSearchPath();

// The words of a command line (no quoting: the tests' commands need none).
std::vector<std::string> commandWords(const std::string &command);
