// Escape coding of control characters for multi-line settings values and log lines.
#pragma once
#include <string>

std::string AddEscape(const std::string& Text);
std::string RemoveEscape(const std::string& Text);
