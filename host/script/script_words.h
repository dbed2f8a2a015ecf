// The word-level helpers that the script parser and its verbs share.
#pragma once

#include <string>
#include <vector>

// Splits on blanks; "..." groups words and may be empty.
std::vector<std::string> SplitScriptWords(const std::string& text);
// words[from, to) joined by single blanks.
std::string JoinScriptWords(const std::vector<std::string>& words, size_t from, size_t to);
