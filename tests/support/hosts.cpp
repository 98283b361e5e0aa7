/*
 * Reads the host list and the configuration templates from the source tree's tools/hosts folder,
 * expands the templates for a set of applets and writes them under a test's HOME. hostList gives
 * each host's files, which writeHostFiles passes one by one through hostConfiguration.
 */
#include "hosts.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "process.h"

namespace {

void replaceAll(std::string &text, const std::string &what, const std::string &with)
{
    // The search resumes just past the inserted text, so a replacement that contains `what` is not
    // expanded again.
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
        text.replace(at, what.size(), with);
}

} // namespace

std::string hostConfiguration(const std::string &source, const std::vector<HostApplet> &applets)
{
    std::istringstream in(readFile(std::string(ORVANE_SOURCE_DIR) + "/tools/hosts/" + source));
    std::string out;
    for (std::string line; std::getline(in, line);) {
        // Lines without the marker pass through once; a marked line is repeated for each applet,
        // and dropped when the list is empty.
        if (line.find("@COMMAND@") == std::string::npos) {
            out += line + "\n";
            continue;
        }
        for (const HostApplet &applet : applets) {
            std::string entry = line;
            replaceAll(entry, "@NAME@", applet.name);
            replaceAll(entry, "@COMMAND@", applet.command);
            out += entry + "\n";
        }
    }
    return out;
}

bool writeHostFiles(const std::string &home, const std::vector<HostFile> &files,
                    const std::vector<HostApplet> &applets)
{
    for (const HostFile &file : files) {
        std::string target = home + "/" + file.target;
        std::string folder = target.substr(0, target.rfind('/'));
        if (system(("mkdir -p '" + folder + "'").c_str()) != 0)
            return false;
        std::ofstream out(target);
        out << hostConfiguration(file.source, applets);
        if (!out)
            return false;
    }
    return true;
}

std::vector<HostEntry> hostList()
{
    std::istringstream in(readFile(std::string(ORVANE_SOURCE_DIR) + "/tools/hosts/hosts.list"));
    std::vector<HostEntry> hosts;
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream words(line);
        HostEntry host;
        std::string shows, starts, files;
        // Four words, then the rest of the line as the command with its leading blanks skipped;
        // shows counts only as "icon" and starts only as "yes".
        words >> host.name >> shows >> starts >> files >> std::ws;
        std::getline(words, host.command);
        host.shows_icon_window = shows == "icon";
        host.starts_applets = starts == "yes";
        std::istringstream pairs(files);
        for (std::string pair; std::getline(pairs, pair, ',');)
            host.files.push_back({pair.substr(0, pair.find(':')), pair.substr(pair.find(':') + 1)});
        hosts.push_back(host);
    }
    return hosts;
}

std::string appletSearchPath()
{
    std::string bin = ORVANE_BIN;
    const char *path = getenv("PATH");
    // Falls back to /usr/bin:/bin when PATH is unset.
    return bin.substr(0, bin.rfind('/')) + ":" + (path ? path : "/usr/bin:/bin");
}

std::vector<std::string> commandWords(const std::string &command)
{
    std::istringstream in(command);
    std::vector<std::string> words;
    for (std::string word; in >> word;)
        words.push_back(word);
    return words;
}
