/*
 * Reapplies a local 90-degree turn about y every update, overwriting other local rotation.
 */
#include "ride/freezrotation.h"

void freezrotation::update() { object().set_local_euler_degrees(engine::Vec3(0.0f, 90.0f, 0.0f)); }
