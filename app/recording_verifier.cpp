#include "app/recording_verifier.h"

void RecordingVerifier::Reset(const std::vector<RecordedCheck>* checks)
{
    *this = RecordingVerifier();
    // Only the pointer is kept, so the list must outlive its use here.
    checks_ = checks;
}

void RecordingVerifier::AtPass(long long passes)
{
    if (checks_ == nullptr || passes % RECORDING_CHECK_EVERY != 0)
        return;
    while (next_ < checks_->size() && !(*checks_)[next_].end &&
           (*checks_)[next_].at.passes <= passes) {
        const RecordedCheck& check = (*checks_)[next_++];
        if (check.at.passes == passes)
            Compare(check);
    }
}

void RecordingVerifier::AtEnd()
{
    if (checks_ != nullptr && !checks_->empty())
        Compare(checks_->back());
}

void RecordingVerifier::Compare(const RecordedCheck& expected)
{
    // Every part as well as the whole: a part's hash is what names the
    // difference, so a file whose parts were changed is no longer the game.
    const RecordingCheck actual = TakeRecordingCheck();
    if (SameRecordingCheck(actual, expected.check)) {
        ++verified_;
        return;
    }
    if (differs_)
        return;
    differs_ = true;
    differsAt_ = expected.at.passes;
    differsLine_ = expected.line;
    differsParts_ = DifferingParts(expected.check, actual);
}
