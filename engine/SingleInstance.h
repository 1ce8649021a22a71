#pragma once
// A component's claim on its type's static "the live one" pointer. The claim lets go of the
// pointer when the component goes, and only if it still points there, so the pointer never
// dangles and a newer holder is never cleared by an older one leaving.
//
//   class Timer : public engine::Component {
//     public:
//       inline static Timer* Inst = nullptr;
//       void Awake() override { instance_.Claim(*this); }
//     private:
//       engine::InstanceClaim<Timer> instance_{Inst};
//   };

namespace engine {

template <class T>
class InstanceClaim {
  public:
    explicit InstanceClaim(T*& slot) : slot_(slot) {}
    InstanceClaim(const InstanceClaim&) = delete;
    InstanceClaim& operator=(const InstanceClaim&) = delete;
    ~InstanceClaim() {
        if (owner_ && slot_ == owner_) slot_ = nullptr;
    }

    // The newest one wins.
    void Claim(T& owner) {
        owner_ = &owner;
        slot_ = &owner;
    }

    // The first one stays: false while another holder lives (one on its way out does not
    // count), and then nothing is claimed.
    bool ClaimIfFree(T& owner) {
        if (slot_ && slot_ != &owner && !slot_->gameObject().IsDestroyed()) return false;
        Claim(owner);
        return true;
    }

  private:
    T*& slot_;
    T* owner_ = nullptr;
};

}  // namespace engine
