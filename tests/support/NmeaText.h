#pragma once

#include <string>

// "$" + body + "*hh\r\n" with the right checksum for the body between "$" and "*".
std::string Sentence(const std::string& body);
