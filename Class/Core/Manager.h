#pragma once
// Base of every server client. Builds, signs and sends the server's operations (form
// POSTs whose "data" is the parameters' JSON text and whose "token" signs that text with
// the session code), keeps the live requests of this manager, reads the reply envelope
// {"errorcode", "msg", "ret"} and reports through ManagerDelegate. It also signs in, signs
// in again by itself when the server says the session expired ("errorcode" 1), and then
// sends its waiting requests once more.
//
// Feature managers derive from it and, per operation, only name the path, the keys, the
// record reader and the success callback: sendListCall, sendDetailCall, sendStatusCall,
// sendUploadCall and sendDictionaryCall each pair the request with one of the four reply
// families (L, S, U, D). Main thread only. Make managers with std::make_shared; destroying
// one cancels every request it has in flight, and no callback follows.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Core/ManagerDelegate.h"
#include "platform/foundation/object.h"
#include "platform/net/form_request.h"

// How one call differs from the usual 12-second POST.
struct ManagerCallOptions {
  double timeOut = 12.0;
  std::string minionID;                                // uploads: the caller's tag
  std::vector<platform::net::FilePart> files;          // uploads: sent multipart
  platform::net::FormRequest::Handler onFail;          // default: requestWentWrong
};

class Manager : public platform::Object {
 public:
  using Request = platform::net::FormRequest;
  using RequestPtr = std::shared_ptr<platform::net::FormRequest>;
  using Handler = platform::net::FormRequest::Handler;
  // Turns one element of a list reply's "ret" into a record.
  using RecordReader = std::function<std::shared_ptr<platform::Object>(const nlohmann::json& element)>;

  static constexpr double kTimeOut = 12.0;
  static constexpr double kUploadTimeOut = 30.0;

  Manager();
  ~Manager() override;
  Manager(const Manager&) = delete;
  Manager& operator=(const Manager&) = delete;

  std::shared_ptr<ManagerDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<ManagerDelegate> delegate) { delegate_ = std::move(delegate); }
  // The live requests, in the order they were made.
  const std::vector<RequestPtr>& minionsArray() const { return minionsArray_; }

  // ---- Addresses
  // The server's base URL: FIELDSTAFF_BASE_URL from the environment when set, else the
  // one this client was built with.
  static std::string baseURL();
  // Base URL followed directly by the path: every call is addressed this way.
  static std::string noLoginwebAPIURLComposer(const std::string& path);
  // Base URL + path + joinStrForUrl(path) + basicRequestInfo().
  static std::string webAPIURLComposer(const std::string& path);
  // "?" when the text holds no "?", otherwise "&"; nothing given: "&".
  static std::string joinStrForUrl(const std::optional<std::string>& url);
  // "&lat=%@&lng=%@&position=%@&iostoken=%@" from the last position and the push token.
  static std::string basicRequestInfo();

  // ---- Requests
  // A new GET request for the URL owned by this manager, added to minionsArray.
  RequestPtr gimmeARequestWithURL(const std::string& url);
  // Takes the request off minionsArray (nothing when it is not listed).
  void smashRequest(const RequestPtr& request);
  // Called just before every request starts.
  virtual void printRequestPara(const RequestPtr& request) {}
  // Pretty-printed JSON text of an object or array; nothing when it cannot be written.
  static std::optional<std::string> toJSONData(const nlohmann::json& dictionary);
  // The "token" of a JSON text: MD5 of its escaped form followed by the session code
  // ("(null)" before the first sign-in); nothing for no text.
  static std::optional<std::string> toserverJSONData(const std::optional<std::string>& json);
  // An object or array parsed from the body (written to the debug log with secrets
  // masked); nothing for anything else, a text nesting deeper than JSON we accept
  // (platform::json::kMaxDepth) included.
  static std::optional<nlohmann::json> parseJsonData(const std::string& body);

  // ---- Reply values (ReplyValue's readers). The one-argument readers take a value that
  // is present; the (dictionary, key) forms also tell a missing key from JSON null.
  // A number as its whole decimal text (fractions cut; beyond 64 bits its own digits), a
  // text as itself, else nothing.
  static std::optional<std::string> getString(const nlohmann::json& value);
  static std::optional<std::string> getString(const nlohmann::json& dictionary, const std::string& key);
  // An array as itself, anything else an empty array.
  static nlohmann::json getArray(const nlohmann::json& value);
  static nlohmann::json getArray(const nlohmann::json& dictionary, const std::string& key);
  // JSON null: -1000.0; a number or numeric text: its value; missing: 0.0.
  static double getDouble(const nlohmann::json& value);
  static double getDouble(const nlohmann::json& dictionary, const std::string& key);
  // JSON null or missing: false; otherwise the value's truth.
  static bool getBoole(const nlohmann::json& value);
  static bool getBoole(const nlohmann::json& dictionary, const std::string& key);
  // True when the reply's "errorcode" is 1.
  static bool getloginFail(const nlohmann::json& reply);
  // The reply's "errorcode" (0 when missing).
  static std::int64_t errorCodeOf(const nlohmann::json& reply);
  // The reply's "msg" when it is a non-empty text, else `fallback`.
  static std::string messageOf(const nlohmann::json& reply, const std::string& fallback);

  // ---- Making a call
  using CallOptions = ManagerCallOptions;
  // A listed POST of `params` as "data" with its "token" to noLoginwebAPIURLComposer(path),
  // started with `onFinish`. Nothing is sent (and nothing stays listed) when the JSON text
  // cannot be made.
  RequestPtr sendCall(const std::string& path, const nlohmann::json& params, Handler onFinish,
                      CallOptions options = {});
  // A handler that runs `fn` while this manager lives.
  Handler bind(std::function<void(const RequestPtr&)> fn);

  // Family L, a list: each dictionary of "ret" through `reader`, then `success` (by
  // default the delegate's finishGetList), also for an empty list.
  using ListSuccess = std::function<void(const RecordList&)>;
  RequestPtr sendListCall(const std::string& path, const nlohmann::json& params, RecordReader reader,
                          ListSuccess success = nullptr, CallOptions options = {});
  void listCallBack(const RequestPtr& request, const RecordReader& reader, const ListSuccess& success);
  // Family L, a detail: `success` with "ret" (null when missing).
  using DetailSuccess = std::function<void(const nlohmann::json& ret)>;
  RequestPtr sendDetailCall(const std::string& path, const nlohmann::json& params, DetailSuccess success,
                            CallOptions options = {});
  void detailCallBack(const RequestPtr& request, const DetailSuccess& success);
  // Family S: `success` with the text ("msg" or "操作成功"); failures go to
  // finishGetNSString. Without `success` this is getCallBack.
  using TextSuccess = std::function<void(const std::string& text)>;
  RequestPtr sendStatusCall(const std::string& path, const nlohmann::json& params, TextSuccess success = nullptr,
                            CallOptions options = {});
  void statusCallBack(const RequestPtr& request, const TextSuccess& success);
  // Family U: the uploaded file's id read from "ret"[idKey]; `success` with the tag and
  // the id; `done` with the tag once the upload has left the list for good.
  using UploadSuccess = std::function<void(const std::string& tag, const std::optional<std::string>& id)>;
  using UploadDone = std::function<void(const std::string& tag)>;
  RequestPtr sendUploadCall(const std::string& path, const nlohmann::json& params, const std::string& idKey,
                            UploadSuccess success, UploadDone done, CallOptions options);
  void uploadCallBack(const RequestPtr& request, const std::string& idKey, const UploadSuccess& success,
                      const UploadDone& done);
  // Family D: the delegate's getCallBackForDictionary with the parsed reply.
  RequestPtr sendDictionaryCall(const std::string& path, const nlohmann::json& params, CallOptions options = {});

  // ---- Finish and failure handlers
  void getCallBack(const RequestPtr& request);                  // family S, finishGetNSString
  void getCallBackForDictionary(const RequestPtr& request);     // family D
  void getCallBackUserForDictionary(const RequestPtr& request);  // getCallBackForUser, no session test
  // Transport failure: requestFailed("网络好像有点问题", 3); the request stays listed. An
  // answer past the size bound is no transport failure: it goes to the request's finish
  // handler with an empty body, as an unreadable reply.
  void requestWentWrong(const RequestPtr& request);

  // Listed GETs with no fields and the HTTP client's default time-out.
  RequestPtr sendRequest(const std::string& path);
  RequestPtr sendRequestForDictionary(const std::string& path);
  RequestPtr sendUserForDictionary(const std::string& path);
  // Readers of other reply shapes.
  void handleErrorWithDic(const nlohmann::json& dictionary, const RequestPtr& request);
  void errorResponse(const nlohmann::json& reply);

  // ---- Sign-in, re-login, registration, sign-out
  void loginAction();
  // The same sign-in, started by an "errorcode" 1 reply; while a sign-in of this manager
  // is under way another is not started (its success sends every waiting request).
  void autologinAction();
  void loginCallBack(const RequestPtr& request);
  void RegisterAction(const std::optional<std::string>& companyName);
  void RegisterCallBack(const RequestPtr& request);
  void logoutAction();
  void logoutActionCallBack(const RequestPtr& request);

  // "userId" (the stored account's id) and "companyId" of the calls that send them.
  static std::string accountUserId();
  static std::string accountCompanyId();
  // {"userId", "companyId"}: the parameters most calls start from.
  static nlohmann::json accountParameters();

 protected:
  // The one path of every answer to a listed call: the body is parsed once; "errorcode"
  // 1 starts the re-login and the request waits, listed, to be sent again (one that was
  // already sent again after a re-login goes to the delegate as requestFailed(text, 1));
  // anything else goes to `family` (nothing for a body that is not a JSON object or
  // array). Then `beforeLeaving` runs and the request leaves the list.
  using ReplyHandler = std::function<void(const std::optional<nlohmann::json>& reply)>;
  void handleReply(const RequestPtr& request, const ReplyHandler& family,
                   const std::function<void()>& beforeLeaving = nullptr);

 private:
  RequestPtr startSignIn();
  // An unlisted 12-second POST of `params` as "data" (and its "token" when `withToken`).
  RequestPtr sendUnlisted(const char* path, const nlohmann::json& params, bool withToken, Handler onFinish);
  RequestPtr sendPlainGet(const std::string& path, Handler onFinish);
  // Steps shared by sign-in and registration replies: store the user, the session and the
  // menu, save the account, announce the sign-in.
  void storeSignedInUser(const nlohmann::json& reply);
  void replayWaitingRequests();
  RequestPtr newRequest(const std::string& url);
  void start(const RequestPtr& request);

  std::weak_ptr<ManagerDelegate> delegate_;
  std::vector<RequestPtr> minionsArray_;
  // Every request this manager started that may still be in flight, listed or not.
  std::vector<std::weak_ptr<Request>> inFlight_;
  std::weak_ptr<Request> signIn_;
};
