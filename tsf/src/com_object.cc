/*
 * Gives COM objects their shared behaviour: interface lookup, reference counting, weak references
 * and a wrapper for marshaling. query hands out the object's tables, each with a reference, and
 * release ends the object when the count reaches zero. Weak references reach the object through a
 * WeakAnchor, made on the first request, which outlives the object while one of them is left. The
 * order at the end matters: the count reaches zero, the anchor is cleared under its mutex, and
 * only then is the object deleted.
 */
#include "tsf/src/com_object.h"

#include <mutex>

namespace kiv::tsf {

// Shared by an object and its weak references: the object while it lives,
// null after. The mutex orders a Resolve against the object's end.
struct WeakAnchor {
  std::mutex mutex;
  ComObjectBase* target = nullptr;
  // One holder stands for the object itself and one more for each WeakReference; whichever drops
  // last deletes the anchor.
  std::atomic<uint32_t> holders{1};

  void drop() {
    if (holders.fetch_sub(1) == 1) delete this;
  }
};

// A weak reference: its own count, the anchor, never the object.
class WeakReference final : public SingleTableObject<ComWeakReference, kIidWeakReference> {
 public:
  explicit WeakReference(WeakAnchor* anchor) : anchor_(anchor) { anchor_->holders.fetch_add(1); }

  // An object that is gone resolves to nothing: S_OK with a null answer,
  // as callers of weak references expect.
  HResult KIV_COM_CALL Resolve(const Guid* iid, ComInspectable** out) override {
    return com_boundary([&] {
      if (iid == nullptr || out == nullptr) return kEPointer;
      *out = nullptr;
      ComObjectBase* target = nullptr;
      {
        std::lock_guard lock(anchor_->mutex);
        // The count can already be zero while target is still set, because release clears it
        // afterwards; try_add_ref then refuses. Holding the mutex keeps the object's memory valid
        // during the attempt, since release must take it before deleting.
        if (anchor_->target == nullptr || !anchor_->target->try_add_ref()) return kSOk;
        target = anchor_->target;
      }
      const HResult hr = target->query(iid, reinterpret_cast<void**>(out));
      // Gives back the temporary reference outside the lock: if it is the last one, release locks
      // the same mutex, and a thread that still held it would deadlock.
      target->release();
      return hr;
    });
  }

 private:
  ~WeakReference() override { anchor_->drop(); }

  WeakAnchor* anchor_;
};

namespace {

// An IMarshal with a count of its own, which keeps the outer object alive and forwards the
// marshaling calls to the inner marshaler. With no inner one, those calls answer kENotImpl.
class MarshalWrapper final : public ComMarshal {
 public:
  MarshalWrapper(ComUnknown* outer, ComRef<ComMarshal> inner)
      : outer_(ComRef<ComUnknown>::share(outer)), inner_(std::move(inner)) {}

  HResult KIV_COM_CALL QueryInterface(const Guid* iid, void** out) override {
    if (iid == nullptr || out == nullptr) return kEPointer;
    if (*iid == kIidMarshal) {
      *out = static_cast<ComMarshal*>(this);
      AddRef();
      return kSOk;
    }
    // Every other id, IUnknown included, goes to the outer object, so the wrapper shares its COM
    // identity.
    return outer_->QueryInterface(iid, out);
  }
  uint32_t KIV_COM_CALL AddRef() override { return count_.fetch_add(1) + 1; }
  uint32_t KIV_COM_CALL Release() override {
    const uint32_t left = count_.fetch_sub(1) - 1;
    if (left == 0) delete this;
    return left;
  }

  HResult KIV_COM_CALL GetUnmarshalClass(const Guid* iid, void* object, uint32_t context,
                                         void* context_data, uint32_t flags,
                                         Guid* clsid) override {
    if (!inner_) return kENotImpl;
    return inner_->GetUnmarshalClass(iid, object, context, context_data, flags, clsid);
  }
  HResult KIV_COM_CALL GetMarshalSizeMax(const Guid* iid, void* object, uint32_t context,
                                         void* context_data, uint32_t flags,
                                         uint32_t* size) override {
    if (!inner_) return kENotImpl;
    return inner_->GetMarshalSizeMax(iid, object, context, context_data, flags, size);
  }
  HResult KIV_COM_CALL MarshalInterface(ComUnknown* stream, const Guid* iid, void* object,
                                        uint32_t context, void* context_data,
                                        uint32_t flags) override {
    if (!inner_) return kENotImpl;
    return inner_->MarshalInterface(stream, iid, object, context, context_data, flags);
  }
  HResult KIV_COM_CALL UnmarshalInterface(ComUnknown* stream, const Guid* iid,
                                          void** out) override {
    if (!inner_) return kENotImpl;
    return inner_->UnmarshalInterface(stream, iid, out);
  }
  HResult KIV_COM_CALL ReleaseMarshalData(ComUnknown* stream) override {
    if (!inner_) return kENotImpl;
    return inner_->ReleaseMarshalData(stream);
  }
  HResult KIV_COM_CALL DisconnectObject(uint32_t reserved) override {
    if (!inner_) return kENotImpl;
    return inner_->DisconnectObject(reserved);
  }

 private:
  ~MarshalWrapper() = default;

  ComRef<ComUnknown> outer_;
  ComRef<ComMarshal> inner_;
  // Starts at 1: that is the reference wrap_marshal hands to its caller, without an AddRef.
  std::atomic<uint32_t> count_{1};
};

}  // namespace

HResult wrap_marshal(ComUnknown* outer, ComRef<ComMarshal> inner, void** out) {
  *out = static_cast<ComMarshal*>(new MarshalWrapper(outer, std::move(inner)));
  return kSOk;
}

ComObjectBase::~ComObjectBase() = default;

// Succeeds with an empty list, so the caller gets no array to free.
HResult ComObjectBase::GetIids(uint32_t* count, Guid** iids) {
  if (count == nullptr || iids == nullptr) return kEPointer;
  *count = 0;
  *iids = nullptr;
  return kSOk;
}

HResult ComObjectBase::GetRuntimeClassName(void** name) {
  if (name == nullptr) return kEPointer;
  *name = nullptr;
  return kSOk;
}

HResult ComObjectBase::GetTrustLevel(int32_t* level) {
  if (level == nullptr) return kEPointer;
  *level = 0;
  return kSOk;
}

HResult ComObjectBase::query(const Guid* iid, void** out) {
  if (iid == nullptr || out == nullptr) return kEPointer;
  if (*iid == kIidUnknown || *iid == kIidInspectable || *iid == kIidAgileObject) {
    *out = identity();
  } else if (*iid == kIidMarshal) {
    // Returns at once, so the add_ref below applies only to this object's own tables.
    return marshaler_.marshal_for(identity(), out);
  } else if (*iid == kIidWeakReferenceSource) {
    *out = weak_source();
  } else if (void* table = own_table(*iid)) {
    *out = table;
  } else {
    *out = nullptr;
    return kENoInterface;
  }
  add_ref();
  return kSOk;
}

uint32_t ComObjectBase::release() {
  const uint32_t left = count_.fetch_sub(1) - 1;
  if (left != 0) return left;
  // Null when no weak reference was ever requested; then there is nothing to clear.
  if (WeakAnchor* anchor = anchor_.load()) {
    {
      std::lock_guard lock(anchor->mutex);
      anchor->target = nullptr;
    }
    anchor->drop();
  }
  delete this;
  return 0;
}

// Adds a reference only while one still exists. A failed exchange reloads count, so the loop ends
// on success or on zero; a plain increment could hand out an object whose release has already
// begun.
bool ComObjectBase::try_add_ref() {
  uint32_t count = count_.load();
  while (count != 0) {
    if (count_.compare_exchange_weak(count, count + 1)) return true;
  }
  return false;
}

HResult ComObjectBase::weak_reference(ComWeakReference** out) {
  return com_boundary([&] {
    if (out == nullptr) return kEPointer;
    WeakAnchor* anchor = anchor_.load();
    if (anchor == nullptr) {
      auto* made = new WeakAnchor;
      made->target = this;
      // Two threads may both find no anchor. One exchange wins; the other fails and loads the
      // winner's anchor into `anchor`, so its own copy is deleted and both use the same one.
      if (anchor_.compare_exchange_strong(anchor, made)) {
        anchor = made;
      } else {
        delete made;
      }
    }
    *out = new WeakReference(anchor);
    return kSOk;
  });
}

}  // namespace kiv::tsf
