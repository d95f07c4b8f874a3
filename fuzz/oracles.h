// The structural oracles that the fuzz harness checks after every action, read straight from
// the library's records in the host's instance memory:
//   - the host has seen no fault so far (no use dropped below zero, no dead reference, ...);
//   - every field's sprite list holds live sprites only, each once, owned by that field, in
//     non-decreasing priority;
//   - every sprite the program knows is in its owner's list exactly once and in no other, and
//     holds an image only while attached with a picture;
//   - every image-cache entry counts exactly the sprites that use it, and every sprite's image
//     is its picture's entry's image;
//   - a collision set holds exactly the attached sprites with a non-zero group, each once.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "host/zunohost.h"

namespace fuzz {

// Empty when everything holds; otherwise the first violation found. Host faults of the
// `expected` kinds are not counted.
std::string CheckStructure(const zuno::Host& host, const std::vector<zuno::Ref>& fields,
                           const std::vector<zuno::Ref>& sprites,
                           const std::set<zuno::FaultKind>& expected);

}  // namespace fuzz
