#pragma once

#include <cstring>
#include <fstream>
#include <string>

// Whether the file starts as a plain SQLite database does: a scan of an
// encrypted bank that does not measures no decryption.
inline bool plainSqliteFile(const std::string &path)
{
    static const char header[] = "SQLite format 3";
    char start[sizeof header] = {};
    std::ifstream file(path, std::ios::binary);
    return file.read(start, sizeof start) && std::memcmp(start, header, sizeof header) == 0;
}
