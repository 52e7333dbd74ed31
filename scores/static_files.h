// The files of --web DIR (the browser build) under "/": only regular files
// inside DIR, found from a decoded path that holds no "..", no NUL and no
// backslash, and whose real path (links followed) still lies inside DIR.
#pragma once

#include <optional>
#include <string>

struct StaticFile {
    unsigned status = 200; // 200, or 400/404 with no contents
    std::string contentType;
    std::string contents;
};

class StaticFiles {
public:
    explicit StaticFiles(const std::string& dir); // throws std::runtime_error
    StaticFile Get(const std::string& rawPath) const;

private:
    std::string root_; // real path, without a trailing slash
};
