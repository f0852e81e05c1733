#pragma once

#include <cstdio>
#include <memory>
#include <string>

// Opens a picture for reading with stdio, for the decoders that read through a FILE. Only
// regular files open: a FIFO named like a map must not hold the reader in open() or read().
struct PictureFileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using PictureFilePtr = std::unique_ptr<std::FILE, PictureFileCloser>;

// Nothing, with error set, when the file cannot be opened or is no regular file.
PictureFilePtr OpenPictureFile(const std::string& path, std::string* error);
