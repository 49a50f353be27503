/*
 * Builds the list of every feature the server has, once, on the first call: a function-local
 * static is initialised once even when several threads call at the same time. Every later call
 * returns the same list by reference, its features in the order written.
 */
#include "server/address_book.h"
#include "server/geocode.h"
#include "server/pictures.h"
#include "server/routes.h"
#include "server/customer_visits.h"
#include "server/customers.h"
#include "server/instructions.h"
#include "server/messages.h"
#include "server/reports.h"
#include "server/resources.h"
#include "server/share_resources.h"
#include "server/staff.h"
#include "server/users.h"

namespace standin {

// Every feature of the server: a new one adds its line here.
const std::vector<Feature>& features() {
  static const std::vector<Feature> list = {
      users::feature(),
      instructions::feature(),
      pictures::feature(),
      geocode::feature(),
      resources::feature(),
      messages::feature(),
      customers::feature(),
      customervisits::feature(),
      staff::feature(),
      reports::feature(),
      shareresources::feature(),
      addressbook::feature(),
  };
  return list;
}

}  // namespace standin
