// Taking files of the issue out onto disk.
#pragma once
#include <string_view>

namespace kt {

void extractFile(std::string_view name);
void waitOnPicture(std::string_view name);
void exportArticle(std::string_view name);
[[noreturn]] void exportAllArticles();

} // namespace kt
