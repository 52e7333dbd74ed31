// A replay's record compared with a recording's checkpoints, in order; the
// first that differs is kept. Every call is made under the game lock, where
// the recording's checkpoints were taken.
#pragma once

#include <string>
#include <vector>

#include "app/recording_file.h"

class RecordingVerifier {
public:
    void Reset(const std::vector<RecordedCheck>* checks);
    // After a pass: its checkpoint, when the recording has one.
    void AtPass(long long passes);
    // After the last inputs: the end checkpoint.
    void AtEnd();

    int Verified() const { return verified_; }
    bool Differs() const { return differs_; }
    long long DiffersAt() const { return differsAt_; }
    int DiffersLine() const { return differsLine_; }
    const std::string& DiffersParts() const { return differsParts_; }

private:
    void Compare(const RecordedCheck& expected);

    const std::vector<RecordedCheck>* checks_ = nullptr;
    size_t next_ = 0;
    int verified_ = 0;
    bool differs_ = false;
    long long differsAt_ = 0;
    int differsLine_ = 0;
    std::string differsParts_;
};
