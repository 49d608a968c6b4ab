#pragma once

#include <QString>

#include <functional>

// Reads the lines of a UTF-8 table of the judge's tests, passing over empty
// lines and comments (lines starting with "#"): each line is handed to take
// with its number, counted from 1, until take returns false. Empty when the
// file was read to its end; else why not.
QString readDataLines(const QString &path, const std::function<bool(const QString &text, int line)> &take);
