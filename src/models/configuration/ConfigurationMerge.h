#pragma once

#include "models/configuration/Configuration.h"

namespace tarnwick {

// The configuration `theirs` (what is stored now, written by someone else: a hand edit, or a
// stored record read only now) with the changes that made `mine` out of `base` (what the user
// changed since the program last read or stored the record) made over it.
//
// Member by member, objects member by member too: what `mine` left as `base` had it comes from
// `theirs`; what it changed is taken from `mine`, the user's latest word. Lists are values as a
// whole. The option records read as their defaults when absent, so a change of one option does
// not bring the other defaults over what `theirs` holds.
Configuration mergeConfigurations(const Configuration& theirs, const Configuration& base,
                                  const Configuration& mine);

}  // namespace tarnwick
