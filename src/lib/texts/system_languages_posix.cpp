/*
 * Reads the preferred languages from the process's own environment through getenv.
 */
#include <cstdlib>

#include "texts/languages.hpp"

namespace sonvale {

std::vector<std::string> system_languages() {
  return languages_from_environment([](const char* name) { return std::getenv(name); });
}

}  // namespace sonvale
