// The speaker through Web Audio: one square-wave oscillator, its gain the
// speaker's gate. The page's sound starts at the first key or click (the
// browser allows it only then); each change is played at its scheduler time,
// a little ahead of the audio clock, so every note keeps its length.
Module.vorlaxAudio = (function () {
    const LEAD_S = 0.05, MOST_AHEAD_S = 0.5, LOUDNESS = 0.08;
    let context = null, oscillator = null, gain = null, offset = null;
    function start() {
        if (context !== null)
            return;
        try {
            context = new (window.AudioContext || window.webkitAudioContext)();
            oscillator = context.createOscillator();
            oscillator.type = 'square';
            gain = context.createGain();
            gain.gain.value = 0;
            oscillator.connect(gain).connect(context.destination);
            oscillator.start();
        } catch (e) {
            context = null;
        }
    }
    function speaker(frequency, atMs) {
        if (Module.vorlaxSpeakerLog)
            Module.vorlaxSpeakerLog.push([frequency, atMs]);
        if (context === null)
            return;
        let at = offset === null ? -1 : atMs / 1000 + offset;
        const now = context.currentTime;
        if (at < now || at > now + MOST_AHEAD_S) {
            offset = now + LEAD_S - atMs / 1000;
            at = now + LEAD_S;
        }
        if (frequency > 0)
            oscillator.frequency.setValueAtTime(frequency, at);
        gain.gain.setValueAtTime(frequency > 0 ? LOUDNESS : 0, at);
    }
    return {start: start, speaker: speaker, state: () => (context ? context.state : 'none')};
})();
Module.vorlaxSpeaker = Module.vorlaxAudio.speaker;
