#pragma once
// The company's directory as the staff screens and the staff picker ask for it: people and
// departments, those below a person, adding and changing people, and a person's sales
// records. A staff record is `users::userEntity` (its "id" is its "userId").
#include "server/routes.h"

namespace standin::staff {

// The demonstration person who has never signed in on a phone.
inline constexpr const char* kDemoNeverSignedIn = "13800000004";

Feature feature();

}  // namespace standin::staff
