#pragma once

#include <filesystem>
#include <string>
#include <vector>

// Within one layer, the folders of a subsystem may use each other in one direction only: a
// circle between two folders means neither can be read, moved or tested without the other.
namespace tarnwick::layers {

// A circle of includes between the folders directly below root/src/<layer>, as the folders met
// along it with the first repeated at the end ("pages", "settings", "pages"); empty without one.
std::vector<std::string> folderCycle(const std::filesystem::path& root, const std::string& layer);

}  // namespace tarnwick::layers
