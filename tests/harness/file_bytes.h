#pragma once

// Whole files as bytes: the fixtures tests read and what drivers keep.

#include <cstdio>
#include <string>

inline std::string ReadFileBytes(const std::string& name) {
    std::string bytes;
    if (FILE* f = fopen(name.c_str(), "rb")) {
        char buf[65536];
        size_t n;
        while ((n = fread(buf, 1, sizeof buf, f)) > 0) bytes.append(buf, n);
        fclose(f);
    }
    return bytes;
}

inline bool WriteFileBytes(const std::string& name, const std::string& bytes) {
    FILE* f = fopen(name.c_str(), "wb");
    if (!f) return false;
    const bool ok = fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return fclose(f) == 0 && ok;
}
