#pragma once

class QLabel;

namespace tarnwick {

// The group-label style for upper-case texts such as "WORKSPACE" and table headers: 10 points,
// bold, widely tracked, secondary.
void smallLabel(QLabel& label);

}  // namespace tarnwick
