// Edit sessions: the text service never writes into a document directly. It
// asks the document for a session carrying one EditAction; the framework
// runs it (now, or later for an asynchronous grant) under an edit cookie,
// and the action's plan reads and writes the document step by step, the
// first failing step ending it with that step's HRESULT.
//
// The EditSession object holds the action in a take-once slot, one
// reference to the service state and one to the document; it adds nothing
// to the module's live-object count. UI thread.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "tsf/src/com_object.h"
#include "tsf/src/document_context.h"
#include "tsf/src/interfaces.h"
#include "tsf/src/module.h"
#include "tsf/src/service_state.h"

namespace kiv::tsf {

// Commit, then the trailing text, then the marked text (which starts,
// replaces or, when empty, ends the composition).
struct UpdateAction {
  std::string marked;
  std::optional<std::string> commit;
  std::optional<std::string> tail;
};
// The text before the caret for the engine, into the state's text_before.
struct ReadBeforeAction {};
// The selection as the dictation target.
struct CaptureSelectionAction {};
// The dictation result, only while nothing moved since it was asked for.
struct InsertAtTargetAction {
  std::string text;
  uint64_t generation = 0;
};
using EditAction =
    std::variant<UpdateAction, ReadBeforeAction, CaptureSelectionAction, InsertAtTargetAction>;

inline constexpr uint32_t kReadBeforeUnits = 200;
inline constexpr uint32_t kReadBeforeBuffer = 256;

// The flags each requester uses.
inline constexpr uint32_t kEditSyncReadWrite = kEditSync | kEditReadWrite;  // 7
inline constexpr uint32_t kEditSyncRead = kEditSync | kEditRead;            // 3

class EditSession final : public ComObject<ComEditSession> {
 public:
  static EditSession* create(Module& module, std::shared_ptr<ServiceState> state,
                             ComRef<DocumentContext> document, EditAction action);

  // Runs the action the first time; later calls find the slot empty and do
  // nothing.
  HResult KIV_COM_CALL DoEditSession(EditCookie cookie) override;
  // Whether a DoEditSession took the action.
  bool ran() const { return !action_.has_value(); }

 private:
  EditSession(Module& module, std::shared_ptr<ServiceState> state,
              ComRef<DocumentContext> document, EditAction action);
  ~EditSession() override = default;
  void* own_table(const Guid& iid) override;

  Module& module_;
  std::shared_ptr<ServiceState> state_;
  ComRef<DocumentContext> document_;
  std::optional<EditAction> action_;
};

// Asks `document` for a session running `action` under the state's client
// id. A synchronous request the document refused before the action ran is
// asked once more without the synchronous flag; an action that ran and
// failed reports its failure. A queued request counts as success.
HResult request_edit_session(Module& module, const std::shared_ptr<ServiceState>& state,
                             DocumentContext& document, EditAction action, uint32_t flags);

// The plans, as DoEditSession runs them.
HResult run_update(ServiceState& state, DocumentContext& document, EditCookie cookie,
                   const UpdateAction& action);
HResult run_read_before(ServiceState& state, DocumentContext& document, EditCookie cookie);
HResult run_capture_selection(ServiceState& state, DocumentContext& document, EditCookie cookie);
HResult run_insert_at_target(ServiceState& state, DocumentContext& document, EditCookie cookie,
                             const InsertAtTargetAction& action, WindowHandle foreground);

}  // namespace kiv::tsf
