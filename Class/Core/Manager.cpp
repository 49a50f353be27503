/*
 * Sends the app's server calls and turns their JSON replies into delegate calls. Each send method
 * builds a request through newRequest(), which records it weakly in inFlight_ so the destructor
 * can cancel it; calls that may need resending are also held strongly in minionsArray_ until
 * smashRequest() drops them after their reply. Listed replies pass through handleReply(): an
 * errorcode of 1 starts one automatic sign-in, and its success re-signs and resends every listed
 * request once, marked sentAgain. Handlers are wrapped by bind() so they do nothing once the
 * manager is gone.
 */
#include "Core/Manager.h"

#include <cstdlib>

#include "Core/CLAccount.h"
#include "Core/EPushMessage.h"
#include "Core/ESettingManager.h"
#include "Core/ReplyValue.h"
#include "Core/Utility.h"
#include "Model/ZOVStaff.h"
#include "platform/foundation/json.h"
#include "platform/foundation/log.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/text.h"

namespace {

// These three go through sendUnlisted(), so they are never listed for resending.
const char* const kLoginPath = "API/spot/user/login.do";
const char* const kRegisterPath = "API/spot/user/regist.do";
const char* const kLogoutPath = "API/spot/user/logout.do";

// Texts handed to the delegate, most of them as fallbacks when a reply carries no usable msg.
const char* const kFailedTryLater = "操作失败，请稍后再试";
const char* const kFailed = "操作失败";
const char* const kSucceeded = "操作成功";
const char* const kNetworkTrouble = "网络好像有点问题";
const char* const kUnreadable = "数据解析失败";
const char* const kLoginFailed = "登录失败，请稍后再试";
const char* const kSignInAgain = "需要重新登录才能继续操作";

// Marks a request that was sent again after a re-login.
const char* const kSentAgain = "sentAgain";

// Marks a sign-in started by an expired session rather than by the user.
const char* const kReLogin = "reLogin";

// Every key lookup in this file goes through here; a null result means the key gave no value, and
// callers then use their own fallback.
const nlohmann::json* find(const nlohmann::json& dictionary, const std::string& key) {
  return ReplyValue::find(dictionary, key);
}

}  // namespace

Manager::Manager() = default;

// Expired inFlight_ entries fail lock() and are skipped; minionsArray_ holds strong references, so
// every listed request is reached as well.
Manager::~Manager() {
  // No handler of a destroyed manager may run: detach and cancel everything in flight.
  for (auto& weak : inFlight_)
    if (auto r = weak.lock()) r->clearDelegatesAndCancel();
  for (auto& r : minionsArray_) r->clearDelegatesAndCancel();
}

// ---- Addresses

std::string Manager::baseURL() {
  // A non-empty FIELDSTAFF_BASE_URL in the environment overrides the compiled default; an empty
  // value counts as unset.
  const char* env = std::getenv("FIELDSTAFF_BASE_URL");
  if (env && *env) return env;
  return FIELDSTAFF_DEFAULT_BASE_URL;
}

std::string Manager::noLoginwebAPIURLComposer(const std::string& path) { return baseURL() + path; }

// For signed-in addresses: the separator depends on whether the path already has a query, and the
// location and push-token parameters follow it.
std::string Manager::webAPIURLComposer(const std::string& path) {
  return baseURL() + path + joinStrForUrl(path) + basicRequestInfo();
}

// A missing url gives "&"; e.g. "x.do" gives "?" and "x.do?a=1" gives "&".
std::string Manager::joinStrForUrl(const std::optional<std::string>& url) {
  if (!url) return "&";
  return url->find('?') == std::string::npos ? "?" : "&";
}

// Reads the last location record from the settings store on every call; only the address is
// URL-encoded, and absent values pass through legalString.
std::string Manager::basicRequestInfo() {
  const auto location = ESettingManager::manager()->lastestLocation();
  return "&lat=" + Utility::legalString(location.value("latitudeValue", nlohmann::json())) +
         "&lng=" + Utility::legalString(location.value("longitudeValue", nlohmann::json())) +
         "&position=" + Utility::encodeURL(Utility::legalString(location.value("addressValue", nlohmann::json()))) +
         "&iostoken=" + EPushMessage::shareInstance()->getDeviceToken();
}

// ---- Requests

Manager::RequestPtr Manager::newRequest(const std::string& url) {
  auto request = Request::requestWithURL(url);
  // The owner is held weakly, so a request does not keep the manager alive.
  request->setOwner(weak_from_this());
  // Forget the requests that are over, then remember this one for the destructor.
  std::erase_if(inFlight_, [](const auto& w) {
    auto r = w.lock();
    // Expired, finished and cancelled entries are dropped each time a request is made, so the list
    // does not grow without bound.
    return !r || r->isFinished() || r->isCancelled();
  });
  inFlight_.push_back(request);
  return request;
}

void Manager::start(const RequestPtr& request) {
  printRequestPara(request);
  request->startAsynchronous();
}

// Every request made here is listed until smashRequest(); GET is only the default, and sendCall()
// turns it into POST.
Manager::RequestPtr Manager::gimmeARequestWithURL(const std::string& url) {
  auto request = newRequest(url);
  request->setRequestMethod("GET");
  minionsArray_.push_back(request);
  platform::Log::debug(url);  // the log masks the push token in it
  return request;
}

// Removes every listed entry equal to this pointer; for an unlisted request it does nothing.
void Manager::smashRequest(const RequestPtr& request) { std::erase(minionsArray_, request); }

std::optional<std::string> Manager::toJSONData(const nlohmann::json& dictionary) {
  // Only objects and arrays are sent; a scalar or null yields no text, and sendCall() then
  // abandons the call.
  if (!dictionary.is_object() && !dictionary.is_array()) return std::nullopt;
  try {
    // Indented with 2 spaces; toserverJSONData() computes the token over this same text.
    std::string text = dictionary.dump(2);
    if (text.empty()) return std::nullopt;
    return text;
  } catch (const nlohmann::json::exception&) {
    return std::nullopt;  // e.g. a text that is not UTF-8
  }
}

// The token is the MD5 of the URL-encoded JSON text followed by the session code; without a
// session code the literal "(null)" is appended instead.
std::optional<std::string> Manager::toserverJSONData(const std::optional<std::string>& json) {
  if (!json) return std::nullopt;
  std::string code = ESettingManager::manager()->UserInforSessionCode();
  if (code.empty()) code = "(null)";
  return Utility::md5(Utility::encodeURL(*json) + code);
}

// Yields nothing for text that does not parse or whose top level is a scalar, so callers treat
// both as an unreadable reply.
std::optional<nlohmann::json> Manager::parseJsonData(const std::string& body) {
  // Nesting too deep to be a reply of ours is not JSON: the family's failure.
  auto parsed = platform::json::parse(body);
  if (parsed.is_discarded() || (!parsed.is_object() && !parsed.is_array())) return std::nullopt;
  // Sign-in replies carry the session code and instructions carry media keys: never log
  // them (nor passwords or tokens).
  platform::Log::debugLazy([&] {
    // The replace handler keeps invalid UTF-8 from throwing while the masked copy is dumped for
    // the log.
    return platform::Log::maskSecrets(parsed).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  });
  return parsed;
}

// ---- Reply values

std::optional<std::string> Manager::getString(const nlohmann::json& value) { return ReplyValue::wholeText(value); }

// A missing key and a value that ReplyValue::wholeText rejects both give nullopt.
std::optional<std::string> Manager::getString(const nlohmann::json& dictionary, const std::string& key) {
  const auto* v = find(dictionary, key);
  return v ? getString(*v) : std::nullopt;
}

// Anything that is not an array becomes an empty array, so callers can iterate without a check.
nlohmann::json Manager::getArray(const nlohmann::json& value) {
  return value.is_array() ? value : nlohmann::json::array();
}

nlohmann::json Manager::getArray(const nlohmann::json& dictionary, const std::string& key) {
  const auto* v = find(dictionary, key);
  return v ? getArray(*v) : nlohmann::json::array();
}

double Manager::getDouble(const nlohmann::json& value) {
  return value.is_null() ? -1000.0 : ReplyValue::real(value);
}

// A JSON null reads as -1000.0 while a missing key reads as 0.0: {"x": null} gives -1000, {} gives
// 0.
double Manager::getDouble(const nlohmann::json& dictionary, const std::string& key) {
  const auto* v = find(dictionary, key);
  return v ? getDouble(*v) : 0.0;
}

bool Manager::getBoole(const nlohmann::json& value) { return ReplyValue::truth(value); }

bool Manager::getBoole(const nlohmann::json& dictionary, const std::string& key) {
  const auto* v = find(dictionary, key);
  return v ? getBoole(*v) : false;
}

// A reply without "errorcode" reads as 0, the value the callers here compare against for success.
std::int64_t Manager::errorCodeOf(const nlohmann::json& reply) {
  const auto* v = find(reply, "errorcode");
  return v ? ReplyValue::integer(*v) : 0;
}

// 1 is the code that handleReply() treats as an expired session.
bool Manager::getloginFail(const nlohmann::json& reply) { return errorCodeOf(reply) == 1; }

// A msg that is not a string, e.g. 5, also gives the fallback.
std::string Manager::messageOf(const nlohmann::json& reply, const std::string& fallback) {
  // An empty "msg" says as little as a missing one.
  const auto* v = find(reply, "msg");
  if (v && v->is_string() && !v->get_ref<const std::string&>().empty()) return v->get<std::string>();
  return fallback;
}

// ---- Making a call

Manager::Handler Manager::bind(std::function<void(const RequestPtr&)> fn) {
  std::weak_ptr<platform::Object> weak = weak_from_this();
  // The handler captures only a weak pointer to the manager; if the manager is gone when the
  // request ends, fn is skipped, so fn may use this.
  return [weak, fn = std::move(fn)](const RequestPtr& r) {
    if (auto self = weak.lock()) fn(r);
  };
}

// Returns nullptr without sending when params cannot become JSON; otherwise the request is listed,
// signed and started, and returned so the caller can inspect or cancel it.
Manager::RequestPtr Manager::sendCall(const std::string& path, const nlohmann::json& params, Handler onFinish,
                                      CallOptions options) {
  auto request = gimmeARequestWithURL(noLoginwebAPIURLComposer(path));
  request->setTimeOutSeconds(options.timeOut);
  request->setRequestMethod("POST");
  // Files make the body multipart; each entry is sent from its path, or from its in-memory data
  // when the path is empty.
  if (!options.files.empty()) {
    request->setMinionID(options.minionID);
    for (const auto& f : options.files) {
      if (f.path.empty()) request->addData(f.data, f.fileName, f.contentType, f.key);
      else request->addFile(f.path, f.fileName, f.contentType, f.key);
    }
    request->setPostFormat(platform::net::PostFormat::Multipart);
  } else if (!options.minionID.empty()) {
    request->setMinionID(options.minionID);
  }
  const auto json = toJSONData(params);
  if (!json) {
    // gimmeARequestWithURL() already listed the request, so it is unlisted before being dropped.
    smashRequest(request);
    return nullptr;
  }
  request->addPostValue("data", *json);
  // json is set at this point and toserverJSONData() returns a value for any set input, so this
  // dereference has a value.
  request->addPostValue("token", *toserverJSONData(json));
  request->setDidFinishHandler(std::move(onFinish));
  // A caller's own failure handler replaces the default; the default runs requestWentWrong() only
  // while the manager lives.
  request->setDidFailHandler(options.onFail ? std::move(options.onFail)
                                            : bind([this](const RequestPtr& r) { requestWentWrong(r); }));
  start(request);
  return request;
}

// Shared path for listed replies. An expired session on a first send starts a re-login and returns
// early, leaving the request listed so replayWaitingRequests() resends it; on a resend it ends in
// the sign-in error instead. Any other reply goes to family, then beforeLeaving runs and the
// request is unlisted.
void Manager::handleReply(const RequestPtr& request, const ReplyHandler& family,
                          const std::function<void()>& beforeLeaving) {
  const auto reply = parseJsonData(request->responseData());
  // A reply that is not an object cannot carry errorcode 1, so it goes to family, which reports it
  // as unreadable.
  if (reply && reply->is_object() && errorCodeOf(*reply) == 1) {
    if (request->userInfo().value(kSentAgain, false)) {
      // Already sent again after a re-login and refused once more: signing in yet again
      // would go round for ever.
      if (auto d = delegate()) d->requestFailed(messageOf(*reply, kSignInAgain), 1);
    } else {
      // Waits, listed, for the re-login to send it again.
      autologinAction();
      return;
    }
  } else {
    // family receives nullopt for an unreadable body and decides what the delegate hears.
    family(reply);
  }
  if (beforeLeaving) beforeLeaving();
  // Both branches that reach here unlist the request; only the re-login branch above keeps it.
  smashRequest(request);
}

Manager::RequestPtr Manager::sendListCall(const std::string& path, const nlohmann::json& params, RecordReader reader,
                                          ListSuccess success, CallOptions options) {
  return sendCall(path, params,
                  bind([this, reader = std::move(reader), success = std::move(success)](const RequestPtr& r) {
                    listCallBack(r, reader, success);
                  }),
                  std::move(options));
}

// Built on detailCallBack(), so failures and re-login behave as for detail calls; only ret is
// turned into records.
void Manager::listCallBack(const RequestPtr& request, const RecordReader& reader, const ListSuccess& success) {
  detailCallBack(request, [&](const nlohmann::json& ret) {
    RecordList list;
    // A ret that is not an array yields an empty list; non-object elements and records the reader
    // rejects are skipped, e.g. [{...}, 3, null] gives at most one record.
    if (ret.is_array())
      for (const auto& element : ret)
        if (element.is_object() && reader)
          if (auto record = reader(element)) list.push_back(std::move(record));
    // An empty list is still delivered: to success when given, otherwise to the delegate.
    if (success) success(list);
    else if (auto d = delegate()) d->finishGetList(list);
  });
}

Manager::RequestPtr Manager::sendDetailCall(const std::string& path, const nlohmann::json& params,
                                            DetailSuccess success, CallOptions options) {
  return sendCall(path, params,
                  bind([this, success = std::move(success)](const RequestPtr& r) { detailCallBack(r, success); }),
                  std::move(options));
}

void Manager::detailCallBack(const RequestPtr& request, const DetailSuccess& success) {
  handleReply(request, [&](const std::optional<nlohmann::json>& reply) {
    // Success needs an object with errorcode 0; success then receives the reply's ret, and a call
    // without success hears nothing on success.
    if (reply && reply->is_object() && errorCodeOf(*reply) == 0) {
      if (success) success(ReplyValue::at(*reply, "ret"));
    } else if (auto d = delegate()) {
      // An unreadable body and a reply without msg both get the try-later text.
      d->requestFailed(reply ? messageOf(*reply, kFailedTryLater) : kFailedTryLater);
    }
  });
}

Manager::RequestPtr Manager::sendStatusCall(const std::string& path, const nlohmann::json& params,
                                            TextSuccess success, CallOptions options) {
  return sendCall(path, params,
                  bind([this, success = std::move(success)](const RequestPtr& r) { statusCallBack(r, success); }),
                  std::move(options));
}

void Manager::statusCallBack(const RequestPtr& request, const TextSuccess& success) {
  handleReply(request, [&](const std::optional<nlohmann::json>& reply) {
    auto d = delegate();
    // Every outcome reaches finishGetNSString unless a success handler takes the success text:
    // unreadable replies get the try-later text, errorcode 0 gets msg or the success text, and any
    // other code gets msg or the plain failure text.
    if (!reply || !reply->is_object()) {
      if (d) d->finishGetNSString(kFailedTryLater);
    } else if (errorCodeOf(*reply) == 0) {
      const std::string text = messageOf(*reply, kSucceeded);
      if (success) success(text);
      else if (d) d->finishGetNSString(text);
    } else if (d) {
      d->finishGetNSString(messageOf(*reply, kFailed));
    }
  });
}

Manager::RequestPtr Manager::sendUploadCall(const std::string& path, const nlohmann::json& params,
                                            const std::string& idKey, UploadSuccess success, UploadDone done,
                                            CallOptions options) {
  return sendCall(path, params,
                  bind([this, idKey, success = std::move(success), done = std::move(done)](const RequestPtr& r) {
                    uploadCallBack(r, idKey, success, done);
                  }),
                  std::move(options));
}

void Manager::uploadCallBack(const RequestPtr& request, const std::string& idKey, const UploadSuccess& success,
                             const UploadDone& done) {
  const std::string tag = request->minionID();
  // `done` runs once the callbacks below have found the upload's pending entry by its tag.
  handleReply(
      request,
      [&](const std::optional<nlohmann::json>& reply) {
        auto d = delegate();
        const auto* ret = reply ? find(*reply, "ret") : nullptr;
        if (!reply || !reply->is_object()) {
          if (d) d->requestFailed(kUnreadable);
        } else if (errorCodeOf(*reply) != 0) {
          if (d) d->requestFailed(messageOf(*reply, kFailedTryLater));
        } else if (ret && ret->is_object()) {
          // success gets the tag and the new item's id read from ret under idKey, nullopt when
          // that key is absent.
          if (success) success(tag, getString(*ret, idKey));
        } else if (d) {
          // Accepted, but without "ret" the caller would never learn how the upload ended.
          d->requestFailed(kUnreadable);
        }
      },
      [&] {
        // done runs as beforeLeaving, after the outcome above; on the re-login path handleReply()
        // returns before it, so done runs when the resent request's reply is handled.
        if (done) done(tag);
      });
}

Manager::RequestPtr Manager::sendDictionaryCall(const std::string& path, const nlohmann::json& params,
                                                CallOptions options) {
  return sendCall(path, params, bind([this](const RequestPtr& r) { getCallBackForDictionary(r); }),
                  std::move(options));
}

// ---- Finish and failure handlers

void Manager::getCallBack(const RequestPtr& request) { statusCallBack(request, nullptr); }

void Manager::getCallBackForDictionary(const RequestPtr& request) {
  handleReply(request, [&](const std::optional<nlohmann::json>& reply) {
    // nlohmann::json() is null, so the delegate sees null for an unreadable body.
    if (auto d = delegate()) d->getCallBackForDictionary(reply ? *reply : nlohmann::json());
  });
}

// Unlike the listed handlers, this one skips handleReply(): a reply with errorcode 1 is passed on
// as it is and never starts a re-login.
void Manager::getCallBackUserForDictionary(const RequestPtr& request) {
  const auto reply = parseJsonData(request->responseData());
  if (auto d = delegate()) d->getCallBackForUser(reply ? *reply : nlohmann::json());
  smashRequest(request);
}

void Manager::requestWentWrong(const RequestPtr& request) {
  // An answer past the size bound did arrive: the network is fine, the reply is one we
  // cannot read. It goes down the reply path with nothing of it kept, so the caller says
  // what it says of any unreadable reply, and the request leaves the list.
  if (request && request->failure() == platform::net::Failure::TooLarge && request->didFinishHandler()) {
    auto finish = request->didFinishHandler();
    finish(request);
    return;
  }
  // Code 3 marks a network failure for the delegate; the request stays listed, so a later
  // successful sign-in resends it.
  if (auto d = delegate()) d->requestFailed(kNetworkTrouble, 3);
}

// A listed GET without a body, so the path must carry any query itself.
Manager::RequestPtr Manager::sendPlainGet(const std::string& path, Handler onFinish) {
  auto r = gimmeARequestWithURL(noLoginwebAPIURLComposer(path));
  r->setDidFinishHandler(std::move(onFinish));
  r->setDidFailHandler(bind([this](const RequestPtr& req) { requestWentWrong(req); }));
  start(r);
  return r;
}

Manager::RequestPtr Manager::sendRequest(const std::string& path) {
  return sendPlainGet(path, bind([this](const RequestPtr& r) { getCallBack(r); }));
}

Manager::RequestPtr Manager::sendRequestForDictionary(const std::string& path) {
  return sendPlainGet(path, bind([this](const RequestPtr& r) { getCallBackForDictionary(r); }));
}

Manager::RequestPtr Manager::sendUserForDictionary(const std::string& path) {
  return sendPlainGet(path, bind([this](const RequestPtr& r) { getCallBackUserForDictionary(r); }));
}

// Maps an error dictionary to requestFailed codes: a non-object gives 0; a "code" key gives 1 when
// it reads as 0 and 0 otherwise, e.g. {"code":0} gives 1 and {"code":5} gives 0; else message, or
// a fixed text, with 1000.
void Manager::handleErrorWithDic(const nlohmann::json& dictionary, const RequestPtr& request) {
  auto d = delegate();
  if (!d) return;
  if (!dictionary.is_object()) {
    d->requestFailed("", 0);
    return;
  }
  if (const auto* code = find(dictionary, "code")) {
    d->requestFailed("", Utility::legalInt(*code) == 0 ? 1 : 0);
    return;
  }
  const auto* message = find(dictionary, "message");
  const bool hasText = message && message->is_string() && !message->get_ref<const std::string&>().empty();
  d->requestFailed(hasText ? message->get<std::string>() : std::string("服务器错误"), 1000);
}

// Does nothing when the reply has no errorcode; a msg that is not a string is reported as empty
// text.
void Manager::errorResponse(const nlohmann::json& reply) {
  const auto* code = find(reply, "errorcode");
  if (!code) return;
  const auto* msg = find(reply, "msg");
  const std::string text = msg && msg->is_string() ? msg->get<std::string>() : std::string();
  if (auto d = delegate()) d->requestFailed(text, static_cast<std::int32_t>(Utility::legalInt(*code)));
}

// ---- Sign-in

std::string Manager::accountUserId() { return CLAccount::curAccount()->uid(); }

// The identity pair many calls send, read fresh from the current account and the settings store
// each time.
nlohmann::json Manager::accountParameters() {
  return nlohmann::json{{"userId", accountUserId()}, {"companyId", accountCompanyId()}};
}

std::string Manager::accountCompanyId() { return ESettingManager::manager()->UserInforCompanyId(); }

// For sign-in, registration and sign-out: tracked in inFlight_ so the destructor cancels them, but
// never listed, so a re-login never resends them, and their callbacks skip handleReply(). Login
// and registration pass withToken false.
Manager::RequestPtr Manager::sendUnlisted(const char* path, const nlohmann::json& params, bool withToken,
                                          Handler onFinish) {
  const auto json = toJSONData(params);
  if (!json) return nullptr;
  auto request = newRequest(noLoginwebAPIURLComposer(path));
  request->setTimeOutSeconds(kTimeOut);
  request->setRequestMethod("POST");
  request->addPostValue("data", *json);
  if (withToken) request->addPostValue("token", *toserverJSONData(json));
  request->setDidFinishHandler(std::move(onFinish));
  request->setDidFailHandler(bind([this](const RequestPtr& r) { requestWentWrong(r); }));
  start(request);
  return request;
}

// Refuses at once through loginFailed() when the stored account is not usable; otherwise sends the
// credentials and the push token.
Manager::RequestPtr Manager::startSignIn() {
  auto account = CLAccount::curAccount();
  if (!account->legalUser()) {
    if (auto d = delegate()) d->loginFailed();
    return nullptr;
  }
  auto request = sendUnlisted(kLoginPath,
                              {{"mobile", account->username()},
                               {"password", account->password()},
                               {"iosToken", EPushMessage::shareInstance()->getDeviceToken()}},
                              false, bind([this](const RequestPtr& r) { loginCallBack(r); }));
  // Kept weakly so autologinAction() can tell whether a sign-in is still running.
  signIn_ = request;
  return request;
}

void Manager::loginAction() { startSignIn(); }

void Manager::autologinAction() {
  // Several replies of this manager may say "errorcode" 1 at once: one sign-in serves
  // them all, since its success sends every listed request again.
  if (auto running = signIn_.lock(); running && running->isExecuting()) return;
  // The reLogin mark makes loginCallBack() send the user to the login sheet if this sign-in is
  // refused.
  if (auto request = startSignIn()) request->userInfo()[kReLogin] = true;
}

// Stores the signed-in user from a login or registration reply; a missing ret or userEntity reads
// as an empty object, so each field falls back instead of failing.
void Manager::storeSignedInUser(const nlohmann::json& reply) {
  platform::Log::info("login succeed");
  const nlohmann::json empty = nlohmann::json::object();
  const auto* retp = find(reply, "ret");
  const nlohmann::json& ret = retp ? *retp : empty;
  const auto* userp = find(ret, "userEntity");
  const nlohmann::json& user = userp ? *userp : empty;
  auto settings = ESettingManager::manager();

  if (const auto* menus = find(ret, "menus"); menus && menus->is_array()) settings->setUserInforMenu(*menus);

  auto account = CLAccount::curAccount();
  const auto* idValue = find(user, "id");
  // A missing id gives the uid "0".
  account->setUid(platform::text::formatInt(idValue ? Utility::legalInt(*idValue) : 0));

  const auto realname = getString(user, "realname");
  const auto sex = getString(user, "sex");
  const auto id = getString(user, "id");
  const auto companyId = getString(user, "companyId");

  auto staff = ZOVStaff::fromReply(user);
  const std::string role = staff->roleIds().front();
  settings->setUserInforStaff(staff);

  settings->setUserInforrealname(realname);
  settings->setUserInforsex(sex);
  settings->setUserInforid(id);
  // From here on toserverJSONData() signs with this session code, which is why the login callback
  // stores before it replays.
  settings->setUserInforSessionCode(getString(ret, "sessionCode"));
  settings->setUserInforCompanyId(companyId);
  settings->setUserInforRolse(role);

  // Saved before the notification, so observers read the stored account.
  CLAccount::save();
  platform::NotificationCenter::defaultCenter().post("UserWantLogin");
}

void Manager::loginCallBack(const RequestPtr& request) {
  const auto reply = parseJsonData(request->responseData());
  auto d = delegate();
  if (!reply || !reply->is_object()) {
    if (d) d->finishGetNSString(kFailedTryLater);
    return;
  }
  const auto code = errorCodeOf(*reply);
  if (code != 0) {
    const std::string text = messageOf(*reply, kLoginFailed);
    CLAccount::logout();
    // A refused re-login has deleted the account, and the screen whose call started it
    // never asked to sign in: the login sheet is the only way on, whatever the code.
    const bool reLogin = request->userInfo().value(kReLogin, false);
    if (d && (code == 2 || reLogin)) d->loginFailed();
    if (auto again = delegate()) again->finishRegisterAction(text);
    return;
  }
  // The user and session code are stored before the waiting requests are re-signed and resent.
  storeSignedInUser(*reply);
  replayWaitingRequests();
  // nullopt tells the delegate the sign-in succeeded without a message.
  if (auto again = delegate()) again->finishRegisterAction(std::nullopt);
}

// Resends every listed request as a fresh POST with the same URL, data, files, format, tag and
// handlers, a new token and the sentAgain mark, so a second refusal ends in an error instead of
// another sign-in.
void Manager::replayWaitingRequests() {
  auto waiting = std::move(minionsArray_);
  // A moved-from vector is valid but unspecified; clear() makes it empty before the new requests
  // are listed.
  minionsArray_.clear();
  for (const auto& old : waiting) {
    const auto data = old->getPostValueforKey("data");
    auto request = newRequest(old->url());
    // The timeout becomes kTimeOut whatever the original call used.
    request->setTimeOutSeconds(kTimeOut);
    request->setRequestMethod("POST");
    // Signed again with the new session's code.
    if (data) {
      request->addPostValue("data", *data);
      request->addPostValue("token", *toserverJSONData(data));
    }
    request->setPostFormat(old->postFormat());
    for (const auto& f : old->getFileData()) {
      if (f.path.empty()) request->addData(f.data, f.fileName, f.contentType, f.key);
      else request->addFile(f.path, f.fileName, f.contentType, f.key);
    }
    request->setMinionID(old->minionID());
    // The copied handlers were made by bind(), so they still check that the manager is alive.
    request->setDidFinishHandler(old->didFinishHandler());
    request->setDidFailHandler(old->didFailHandler());
    request->userInfo()[kSentAgain] = true;
    // A request still waiting for its first answer would otherwise reach the server twice.
    if (old->isExecuting()) old->clearDelegatesAndCancel();
    // Listed until its answer is handled, so a second "errorcode" 1 does not lose it.
    minionsArray_.push_back(request);
    start(request);
  }
}

// Registers with the current account's phone and password; a missing company name is sent as an
// empty text.
void Manager::RegisterAction(const std::optional<std::string>& companyName) {
  auto account = CLAccount::curAccount();
  sendUnlisted(kRegisterPath,
               {{"phone", account->username()},
                {"password", account->password()},
                {"companyName", companyName.value_or("")}},
               false, bind([this](const RequestPtr& r) { RegisterCallBack(r); }));
}

// Success also signs the user in through storeSignedInUser() but resends no waiting requests; msg,
// when a string, goes to the delegate.
void Manager::RegisterCallBack(const RequestPtr& request) {
  const auto reply = parseJsonData(request->responseData());
  if (!reply || !reply->is_object()) {
    if (auto d = delegate()) d->requestFailed(kFailedTryLater);
    return;
  }
  if (errorCodeOf(*reply) != 0) {
    if (auto d = delegate()) d->requestFailed(messageOf(*reply, kFailedTryLater));
    return;
  }
  storeSignedInUser(*reply);
  platform::Log::info("Register succeed");
  const auto* msg = find(*reply, "msg");
  std::optional<std::string> text;
  if (msg && msg->is_string()) text = msg->get<std::string>();
  if (auto d = delegate()) d->finishRegisterAction(text);
}

// Sent with a token, so it is signed with the session code still stored.
void Manager::logoutAction() {
  sendUnlisted(kLogoutPath, {{"userId", ESettingManager::manager()->UserInforid()}}, true,
               bind([this](const RequestPtr& r) { logoutActionCallBack(r); }));
}

void Manager::logoutActionCallBack(const RequestPtr& request) {
  const auto reply = parseJsonData(request->responseData());
  auto d = delegate();
  if (!reply || !reply->is_object()) {
    if (d) d->finishGetNSString(kFailedTryLater);
    return;
  }
  const auto code = errorCodeOf(*reply);
  // Only code 0 counts as signed out; the delegate hears it through finishLogoutAction.
  if (code == 0) {
    if (d) d->finishLogoutAction(kSucceeded);
    return;
  }
  // A refused sign-out clears the local account as a refused sign-in does, calls loginFailed() on
  // code 2, and reports msg or the login-failed text through finishRegisterAction.
  const std::string text = messageOf(*reply, kLoginFailed);
  CLAccount::logout();
  if (d && code == 2) d->loginFailed();
  if (auto again = delegate()) again->finishRegisterAction(text);
}
