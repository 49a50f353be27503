#pragma once
// The company's address book: everyone of the signer's company in one list.
//
//   POST API/spot/addressList/list.do  {"alVersion", "orderByStr"}: {"id", "name",
//        "position", "telephone", "department"} per person, in the order they were added
//
// Signed, for everyone in the company (its directory is readable by all its people).
#include "server/routes.h"

namespace standin::addressbook {

Feature feature();

}  // namespace standin::addressbook
