#pragma once

#include <string>

// Source-tree paths as the test program sees them under Wine (drive Z: is the Unix root).
inline std::string SourcePath(const std::string& relative) {
    return std::string(VYR_SOURCE_DIR_WIN) + "/" + relative;
}

// The public test documents, read where they lie (never copied).
inline std::string CorpusPath(const std::string& relative) {
    return std::string(VYR_CORPUS_DIR_WIN) + "/" + relative;
}
