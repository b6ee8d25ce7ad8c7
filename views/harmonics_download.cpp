// The harmonics download: START/STOP on the user-interface thread, the
// conversation with the instrument on a worker thread.
#include "views/harmonics_download.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "base/control_ids.h"
#include "base/seams.h"
#include "base/settings.h"
#include "base/winutil.h"
#include "base/worker_stop.h"
#include "config/instrument_config.h"
#include "link/connection.h"
#include "link/link.h"
#include "link/settings_commands.h"
#include "logging/run_state.h"
#include "resources/resource_ids.h"
#include "views/harmonics_view.h"
#include "views/instrument_reads.h"

HarmonicsJob CurrentHarmonicsJob;
bool InterHarmonicsMode = false;
std::atomic<uint8_t> HarmonicTooltipsStale[3];
DWORD HarmonicsStopWaitMs = kHarmonicsStopWaitMs;

namespace {

constexpr const char* kProductCaption = "Pellucor";
constexpr const char* kModeCaption = "Harmonic Mode";
constexpr const char* kStillEndingText =
    "The last harmonics download has not ended yet: the instrument still keeps it busy.\n\n"
    "Please try again in a moment.";
constexpr int kModeSetting = 1;
constexpr int kHarmonicAnalyzerMode = 5;
constexpr int kHarmonicCountSetting = 101;
constexpr int kComputationSetting = 99;
constexpr int kFrequencyStepSetting = 68;

constexpr uint32_t kShortTimeoutMs = 200;
constexpr uint32_t kWorkerTimeoutMs = 10000;
std::atomic<uint32_t> WorkerTimeoutMs{kWorkerTimeoutMs};
constexpr uint32_t kDistortionTimeoutMs = 500;
constexpr uint32_t kDrainMs = 100;
constexpr int kDistortionValues = 834;
constexpr int kSweepComplete = 4;  // "dav?" bit: the sweep is in
constexpr DWORD kSweepPollMs = 98;

// Menu items grayed while passes download: "Open CSV File ...",
// "Connection ...", "Scope", "Capture", "Measure", and "Settings ...",
// whose CSV format and time-based layout would change the rows of the
// harmonics CSV file under the heading already written. The KZB800 series
// has no oscilloscope: its "Scope" stays grey.
constexpr UINT kBusyMenuItems[] = {IDM_OPEN_CSV, IDM_CONNECTION, IDM_SCOPE, IDM_CAPTURE, IDM_MEASURE, IDM_SETTINGS};

ProgressJob HarmonicsThreadJob{};
ProgressJob InterHarmonicsProgressJob{};

bool Running() { return RunState.load() != RunIdle; }

// Reads one value reply as fields, so that a binary number holding a line-end
// byte neither cuts the reply nor shifts its values.
int ReceiveNumbers(double* values, int capacity, InstrumentSlot& slot)
{
    return ReceiveValueFields(values, capacity, slot, nullptr, 0);
}

void Post(const HarmonicsJob& job, int command, LPARAM value = 0)
{
    if (job.view) PostMessageA(job.view, WM_COMMAND, static_cast<WPARAM>(command), value);
}

// Thread steps 4 to 6: the settings that shape the download. 0 or a failure.
int ReadDownloadSettings(HarmonicsJob& job, InstrumentSlot& slot)
{
    HarmonicsRecord& record = job.record;
    try {
        record.harmonicCount = ReadConfigInt(kHarmonicCountSetting, 2, kMaxHarmonicCount, slot);
        record.computation = ReadConfigInt(kComputationSetting, 0, 9, slot);
        // The meaning of the instrument's own computation goes with every
        // pass: it decides the distortion queries here and the pass's layout
        // wherever it is shown.
        record.layout = ClassifyComputation(*SlotConfigs[job.slot], record.computation);
        if (job.interHarmonics) {
            char text[128] = "";
            ReadConfigValue(kFrequencyStepSetting, text, sizeof text, slot);
            record.frequency = std::atof(text);
        }
    } catch (int) {
        return HarmonicsSettingFailed;
    }
    if (!job.interHarmonics && record.harmonicCount > kMaxHarmonics) return HarmonicsOver417;
    if (job.interHarmonics && record.harmonicCount > kMaxInterHarmonicLines) return HarmonicsOver7500;
    HarmonicTooltipsStale[0] = 1;
    HarmonicTooltipsStale[1] = 1;
    if (!ReadCommonCouplingBandwidth(slot, &record.coupling, &record.bandwidth)) return HarmonicsSettingFailed;
    return 0;
}

// How a turn of the worker ended: Done (a pass or a poll made, the loop
// goes on), Stopped (STOP or Cancel came first), Short (a block did not
// hold the values expected) or NoReply (a reply did not come at all).
enum class Turn { Done, Stopped, Short, NoReply };

// Tells the instrument to drop the rest of what it sends for an exchange
// given up part-way, and lets what is already on its way go by: on a slow
// port it would otherwise answer the next exchange.
void DropTheRest(InstrumentSlot& slot)
{
    SendCommand(kControlByteText, slot);
    DrainInput(slot, kDrainMs);
}

// The distortion figures of a pass: the three phases' and the neutral's
// queries go out together and their replies come in order. A reply that
// misses its time-out gives its blocks no figure (0), and so does every
// reply after it, which could be the late one of the query before: the
// instrument is told to drop the rest. The pass itself is kept. Gives the
// number of replies given up on, which may still come.
int ReadDistortion(HarmonicsRecord& record, std::vector<double>& values, InstrumentSlot& slot)
{
    ReplyTimeoutScope distortionReplies(slot, kDistortionTimeoutMs);
    for (int phase = 1; phase <= 3; ++phase) {
        char command[32];
        std::snprintf(command, sizeof command, "harmon,phase%d?\n", phase);
        SendCommand(command, slot);
    }
    SendCommand("harmon,neutral?\n", slot);
    int givenUp = 0;
    for (int reply = 0; reply < 4; ++reply) {
        int count = givenUp ? 0 : ReceiveNumbers(values.data(), kDistortionValues, slot);
        if (count < 0) {
            givenUp = 4 - reply;
            count = 0;
            DropTheRest(slot);
        }
        if (reply < 3) {
            ApplyDistortionReply(&record.blocks[2 * reply], record.blocks[2 * reply + 1], values.data(), count);
        } else {
            ApplyDistortionReply(nullptr, record.blocks[6], values.data(), count);
        }
    }
    return givenUp;
}

// One harmonics pass; the view is told of it when all seven blocks came.
// lateReplies: the distortion replies the pass before gave up on; they may
// come yet, ahead of this pass's own, and are set aside. The number this
// pass gives up on goes back in it.
Turn MakePass(HarmonicsJob& job, InstrumentSlot& slot, int& lateReplies)
{
    HarmonicsRecord& record = job.record;
    const int expected = 2 * record.harmonicCount;
    std::vector<double> values(static_cast<size_t>(kDistortionValues) + 1);
    SendCommand("newlock;freq?harmon?phases,series\n", slot);
    double frequency = 0;
    int frequencyCount = ReceiveNumbers(&frequency, 1, slot);
    // A reply of more than the one frequency is a late distortion reply:
    // taken as the frequency it would put every block one reply out of step.
    for (; frequencyCount > 1 && lateReplies > 0; --lateReplies) frequencyCount = ReceiveNumbers(&frequency, 1, slot);
    lateReplies = 0;
    if (frequencyCount < 0) return Turn::NoReply;
    if (frequencyCount >= 1) record.frequency = frequency;
    for (int k = 0; k < kFilledHarmonicBlocks; ++k) {
        if (!Running()) {
            DropTheRest(slot);
            return Turn::Stopped;
        }
        int count = ReceiveNumbers(values.data(), expected, slot);
        if (count < 0) return Turn::NoReply;
        if (!ApplyHarmonicBlockReply(record.blocks[k], record.harmonicCount, values.data(), count)) return Turn::Short;
    }

    if (HasDistortionColumn(record.layout)) lateReplies = ReadDistortion(record, values, slot);
    Post(job, kHarmonicsPassCommand);
    return Turn::Done;
}

// One poll of a sweep; reads the blocks once the instrument has them.
Turn PollSweep(HarmonicsJob& job, ProgressJob* progress, InstrumentSlot& slot)
{
    if (!Running()) return Turn::Stopped;
    SendCommand("dav?\n", slot);
    double status = 0;
    const int statusCount = ReceiveNumbers(&status, 1, slot);
    if (statusCount < 0) return Turn::NoReply;
    job.passTaken = 1;
    if ((static_cast<int>(status) & kSweepComplete) == 0) {
        SleepEx(kSweepPollMs, TRUE);
        return Turn::Done;
    }
    ReportProgress(progress, kProgressTimeMode);
    ReportProgress(progress, kProgressStatus, reinterpret_cast<LPARAM>("Downloading Results..."));
    ReportProgress(progress, kProgressTotal, kFilledHarmonicBlocks);
    SendCommand("harmon,phases,series?\n", slot);
    bool whole = true;
    for (int k = 0; k < kFilledHarmonicBlocks; ++k) {
        // A block takes long on a slow port: Cancel ends the download at the
        // next one, and the instrument is told to drop the rest.
        if (!Running()) {
            DropTheRest(slot);
            return Turn::Stopped;
        }
        ReportProgress(progress, kProgressStep);
        int count = ReceiveNumbers(InterHarmonicsBlocks[k], kMaxInterHarmonicLines, slot);
        if (count < 0) return Turn::NoReply;
        if (count < job.record.harmonicCount) whole = false;
    }
    job.sweepRead = whole;
    job.passTaken = 0;
    if (!whole) return Turn::Short;
    RunState = RunIdle;
    return Turn::Done;
}

}  // namespace

bool ApplyHarmonicBlockReply(HarmonicBlock& block, int32_t harmonicCount, const double* values, int count)
{
    if (harmonicCount < 1 || harmonicCount > kMaxHarmonics || count != 2 * harmonicCount) return false;
    for (int h = 0; h < harmonicCount; ++h) {
        HarmonicEntry& entry = block.entries[h];
        const float a = static_cast<float>(values[2 * h]);
        const float r = static_cast<float>(values[2 * h + 1]);
        entry.value = a;
        entry.ratio = r;
        if (entry.ratioMax < r) entry.ratioMax = r;
        if (std::fabs(entry.valuePeak) < std::fabs(a)) {
            entry.valuePeak = a;
            if (block.peak < std::fabs(a)) block.peak = std::fabs(a);
        }
    }
    return true;
}

void ApplyDistortionReply(HarmonicBlock* voltage, HarmonicBlock& current, const double* values, int count)
{
    const bool has = count > 8;
    if (voltage) voltage->thd = has ? values[7] : 0.0;
    current.thd = has ? values[8] : 0.0;
    for (HarmonicBlock* block : {voltage, &current}) {
        if (block && block->thdMax < block->thd) block->thdMax = block->thd;
    }
}

void ResetHarmonicsJob(HarmonicsJob& job, HWND owner, HWND view, uint32_t slot, bool interHarmonics)
{
    job.owner = owner;
    job.view = view;
    job.thread = nullptr;
    job.slot = slot;
    job.passTaken = 1;
    job.interHarmonics = interHarmonics;
    job.sweepRead = false;
    std::memset(&job.record, 0, sizeof job.record);
}

unsigned __stdcall HarmonicsDownloadThread(void* progressJob)
{
    ProgressJob* progress = static_cast<ProgressJob*>(progressJob);
    HarmonicsJob& job = *static_cast<HarmonicsJob*>(progress->data);
    // Last of all, with the link closed: the slot is free for other jobs and
    // a new download may start.
    struct LetGo {
        HarmonicsJob& job;
        ~LetGo()
        {
            job.slotMark.reset();
            job.workerAlive = false;
        }
    } letGo{job};
    InstrumentSlot& slot = InstrumentSlots[job.slot];
    const bool sweep = job.interHarmonics;
    if (sweep) {
        ReportProgress(progress, kProgressStatus, reinterpret_cast<LPARAM>("Preparing..."));
        std::memset(InterHarmonicsBlocks, 0, sizeof InterHarmonicsBlocks);
    }

    // A setting that is not answered ends the download after one try.
    GiveUpAtFirstSilence promptly;
    bool linkOpened = false;
    int failure = 0;
    if (!slot.connected || ControlLink(LinkOpen, slot) != 0) {
        failure = HarmonicsNoLink;
    } else {
        linkOpened = true;
        // The download's own time-out, until its last words.
        ReplyTimeoutScope workerReplies(slot, WorkerTimeoutMs.load());
        SendCommand(kControlByteText, slot);
        DrainInput(slot, kDrainMs);
        failure = ReadDownloadSettings(job, slot);
        if (failure == 0 && sweep) {
            ReportProgress(progress, kProgressStatus, reinterpret_cast<LPARAM>("Waiting for Results..."));
            SendCommand("resolu,binary\n", slot);
            SendCommand("start\n", slot);
        }
        // A reply that never comes, or a block that does not hold what it
        // should, ends the download at once, and the operator is told
        // (unless the download was being stopped anyway).
        int lateReplies = 0;
        while (failure == 0 && Running()) {
            if (job.passTaken.load() == 1) {
                job.passTaken = 0;
                const Turn turn = sweep ? PollSweep(job, progress, slot) : MakePass(job, slot, lateReplies);
                if (turn == Turn::NoReply || turn == Turn::Short) {
                    // Given up part-way, as Cancel gives it up.
                    DropTheRest(slot);
                    if (Running()) failure = turn == Turn::NoReply ? HarmonicsNoReply : HarmonicsShortBlock;
                    break;
                }
            }
            SleepEx(2, TRUE);
        }
    }
    if (failure != 0) Post(job, kHarmonicsFailedCommand, failure);

    if (sweep) {
        Post(job, kInterHarmonicsEndCommand, job.sweepRead ? 1 : 0);
        ReportProgress(progress, kProgressFinished);
    }
    if (linkOpened) {
        SendCommand("hold,off\n", slot);
        ControlLink(LinkClose, slot);
    }
    return 0;
}

namespace {

DWORD WINAPI StartPasses(LPVOID parameter)
{
    return HarmonicsDownloadThread(parameter);
}

unsigned __stdcall CancelSweep(void*)
{
    RunState = RunIdle;
    return 0;
}

// Grays or enables the menu items that lead away while passes download.
void SetBusyMenus(HWND owner, bool busy)
{
    const bool noScope = InstrumentSlots[CurrentSlotIndex].seriesCode == SeriesKzb8;
    SetMenuItemsGreyed(owner, kBusyMenuItems, busy, noScope ? IDM_SCOPE : 0);
}

void ShowThreadFailed(HWND view)
{
    RunState = RunIdle;
    ShowMessageBox(view, "The measurement thread failed!!", kProductCaption, MB_ICONINFORMATION);
}

// What START's reads found.
enum class StartRead { Answered, NoLink, NoReply };

// START's reads on a link opened for them: the mode, and when asked (and the
// mode is Harmonic Analyzer) the harmonic count, into the configuration.
// Once the link is open the reply time-out is short and each setting asked
// once, the time-out put back before the link closes. A read answered with
// something unusable leaves the configuration's own value, as before.
StartRead ReadBeforeStart(InstrumentSlot& slot, instrument_config& config, bool wantCount)
{
    if (ControlLink(LinkOpen, slot) != 0) return StartRead::NoLink;
    StartRead result = StartRead::Answered;
    {
        ReplyTimeoutScope shortReplies(slot, kShortTimeoutMs);
        GiveUpAtFirstSilence promptly;
        auto read = [&](int setting) {
            try {
                config.ReadParameter(setting, slot, true, nullptr);
            } catch (int code) {
                if (NothingCameBack(code, setting)) result = StartRead::NoReply;
            }
            return result == StartRead::Answered;
        };
        if (read(kModeSetting) && wantCount && config.GetValueInt(kModeSetting, nullptr) == kHarmonicAnalyzerMode)
            read(kHarmonicCountSetting);
    }
    ControlLink(LinkClose, slot);
    return result;
}

void ShowStopped(HWND view)
{
    HWND owner = GetParent(view);
    SetDlgItemTextA(view, kHarmonicsRunButton, "START");
    SetBusyMenus(owner, false);
    PostMessageA(owner, WM_COMMAND, kMainRefreshCommand, 0);
}

}  // namespace

bool EndHarmonicsDownload(HWND window, DWORD timeoutMs)
{
    // As STOP, and as Esc in a sweep's progress: the worker ends at its next
    // check, a sweep still coming in with the control byte and its rest
    // drained, and it says "hold,off" before it closes its link.
    if (RunState.load() == RunHarmonicsDownload) RunState = RunIdle;
    // A worker that outlasted an earlier wait still holds its link.
    if (!StopWorker(CurrentHarmonicsJob.thread, timeoutMs, window)) return false;
    // A sweep's worker belongs to its progress dialog, which keeps its
    // handle: it has let go of the link once it is no longer alive.
    return WaitHandlingMessages([] { return !CurrentHarmonicsJob.workerAlive.load(); }, timeoutMs);
}

void StopHarmonicsDownload(HWND view)
{
    RunState = RunIdle;
    // A worker still in a read after the wait keeps its handle and its
    // slot's mark until it ends: START says so, and nothing else takes the
    // instrument meanwhile.
    StopWorker(CurrentHarmonicsJob.thread, HarmonicsStopWaitMs, view);
    StopWorker(InterHarmonicsProgressJob.workerThread, HarmonicsStopWaitMs, view);
    ShowStopped(view);
}

void ToggleHarmonicsDownload(HWND view)
{
    HWND owner = GetParent(view);
    if (RunState.load() != RunIdle) {
        StopHarmonicsDownload(view);
        return;
    }

    HarmonicsJob& job = CurrentHarmonicsJob;
    if (WorkerRuns(job.thread) || job.workerAlive.load()) {
        ShowMessageBox(view, kStillEndingText, kModeCaption, MB_ICONINFORMATION);
        return;
    }
    const uint32_t slotIndex = static_cast<uint32_t>(CurrentSlotIndex);
    auto mark = std::make_unique<SlotJob>(static_cast<int>(slotIndex));
    if (!mark->Runs()) {
        ShowMessageBox(view, kInstrumentStillBusyText, kModeCaption, MB_ICONINFORMATION);
        return;
    }
    InstrumentSlot& slot = InstrumentSlots[slotIndex];
    instrument_config& config = *SlotConfigs[slotIndex];
    const bool logCsv = IsDlgButtonChecked(view, kHarmonicsLogCsvCheck) == BST_CHECKED;
    StartRead read = StartRead::Answered;
    RunWhileAnswering(view, [&] { read = ReadBeforeStart(slot, config, logCsv && TimeBasedHarmonicsCsv); });
    if (read != StartRead::Answered) {
        const std::string text =
            read == StartRead::NoLink ? LinkOpenFailureText(slot) : std::string("No response from the instrument");
        ShowMessageBox(view, text.c_str(), kModeCaption, MB_ICONEXCLAMATION);
        return;
    }
    int32_t mode = -1;
    config.GetValueInt(kModeSetting, &mode);
    if (mode != kHarmonicAnalyzerMode) {
        ShowMessageBox(view, "The connected KZB is not in Harmonic Analyzer mode", kModeCaption, MB_ICONINFORMATION);
        return;
    }

    HarmonicsCsvPath[0] = '\0';
    if (logCsv) {
        int32_t count = 0;
        if (TimeBasedHarmonicsCsv) {
            count = std::atoi(config.GetValueString(kHarmonicCountSetting).c_str());
            if (count < 1) {
                count = 0;
                TimeBasedHarmonicsCsv = false;
            }
        }
        WriteHarmonicsCsvHeader(owner, HarmonicsCsvPath, sizeof HarmonicsCsvPath, count);
        if (HarmonicsCsvPath[0] == '\0') return;
    }

    RunState = RunHarmonicsDownload;
    InterHarmonicsMode = IsInterHarmonicsDownload(config);
    ResetHarmonicsJob(job, owner, view, slotIndex, InterHarmonicsMode);
    job.slotMark = std::move(mark);
    job.workerAlive = true;

    if (!InterHarmonicsMode) {
        HarmonicsThreadJob = ProgressJob{};
        HarmonicsThreadJob.data = &job;
        job.thread = CreateThread(nullptr, 0, StartPasses, &HarmonicsThreadJob, 0, nullptr);
        if (!job.thread) {
            job.slotMark.reset();
            job.workerAlive = false;
            ShowThreadFailed(view);
            return;
        }
        SetBusyMenus(owner, true);
        SetDlgItemTextA(view, kHarmonicsRunButton, "STOP");
        PostMessageA(owner, WM_COMMAND, kMainRefreshCommand, 0);
        return;
    }
    InterHarmonicsProgressJob = ProgressJob{};
    InterHarmonicsProgressJob.worker = HarmonicsDownloadThread;
    InterHarmonicsProgressJob.cancel = CancelSweep;
    InterHarmonicsProgressJob.data = &job;
    if (RunProgressJob(view, InterHarmonicsProgressJob) == -1) {
        // The worker never started.
        job.slotMark.reset();
        job.workerAlive = false;
    }
    // The program may have been closed under the dialog (the end of the
    // Windows session): then nobody is told.
    if (job.sweepRead && IsWindow(view))
        ShowMessageBox(view, "Harmonics Results have been downloaded", "Download Complete", MB_OK);
    RunState = RunIdle;
}

void SetHarmonicsReplyTimeout(uint32_t milliseconds) { WorkerTimeoutMs = milliseconds ? milliseconds : kWorkerTimeoutMs; }
