#pragma once
// The company's directory as the staff screens and the staff picker ask for it: people and
// departments, those below a person, adding and changing people, and a person's sales
// records. A staff record is `users::userEntity` (its "id" is its "userId").
#include "server/routes.h"

namespace standin::staff {

Feature feature();

}  // namespace standin::staff
