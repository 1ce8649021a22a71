#pragma once
// The pause before a failed ad load is asked again: 1 s, doubling with each failure in a row up
// to a minute, and 1 s again after a fill. Keeps a network that has nothing to give from being
// asked every frame.
class RetryPause {
  public:
    static constexpr float kFirst = 1.0f;
    static constexpr float kLongest = 60.0f;

    // The pause before the next attempt; the one after it is twice as long.
    float Next() {
        const float pause = next_;
        next_ = next_ * 2 > kLongest ? kLongest : next_ * 2;
        return pause;
    }
    void Filled() { next_ = kFirst; }

  private:
    float next_ = kFirst;
};
