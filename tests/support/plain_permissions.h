#pragma once
// File modes that hold for the test also when it runs as root: the calling
// thread gives up, from its effective capabilities, the two that let root
// read and write any file (CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH), and takes
// them back at the end. Threads it starts meanwhile inherit the reduced set,
// so a copy the test starts meets a mode 000 file or a mode 0555 folder as
// any user's program would. For an ordinary user it changes nothing.
namespace testing_support {

class PlainPermissions {
public:
    PlainPermissions();
    ~PlainPermissions(); // takes the capabilities back
    PlainPermissions(const PlainPermissions&) = delete;
    PlainPermissions& operator=(const PlainPermissions&) = delete;

    // False when the capabilities could not be given up (the modes may not hold).
    bool active() const { return active_; }

private:
    bool active_ = false;
    bool lowered_ = false;
};

} // namespace testing_support
