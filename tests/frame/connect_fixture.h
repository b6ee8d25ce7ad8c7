#pragma once
// Instruments for the connection tests: simulated instruments on loopback
// addresses of the frame tests, and the program's slots pointed at them.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/seams.h"
#include "config/instrument_config.h"
#include "config/slot_connection.h"
#include "kzbsim/kzbsim.h"
#include "link/lan.h"
#include "link/link.h"
#include "support/test_env.h"

// A fresh loopback address for each instrument,
// so that no test meets a connection left over from another.
inline std::string NextFrameAddress()
{
    static int n = 100;
    return TestIpAddress(TestGroup::Frame, n++);
}

inline void ResetSlot(InstrumentSlot& slot)
{
    slot = InstrumentSlot{};
    slot.tcpSocket = kClosedSocket;
    slot.serialPort = INVALID_HANDLE_VALUE;
}

inline void PointSlotAtLan(InstrumentSlot& slot, const std::string& ip)
{
    ResetSlot(slot);
    slot.interfaceType = InterfaceLan;
    CopyBounded(slot.ipAddress, ip.c_str());
}

// A command stream as the instrument saw it, without the NUL after each LAN
// command.
inline std::string WithoutNuls(std::string text)
{
    std::erase(text, '\0');
    return text;
}

// Message boxes of a test: recorded, and answered by caption (IDOK for any
// caption not listed).
class ScriptedBoxes {
public:
    struct Shown {
        std::string text;
        std::string caption;
        UINT type;
    };
    ScriptedBoxes()
    {
        SetMessageBoxHook([this](HWND, const char* text, const char* caption, UINT type) {
            shown.push_back({text, caption, type});
            for (auto it = answers.begin(); it != answers.end(); ++it)
                if (it->first == caption) {
                    int answer = it->second;
                    answers.erase(it);
                    return answer;
                }
            return IDOK;
        });
    }
    ~ScriptedBoxes() { SetMessageBoxHook(nullptr); }
    ScriptedBoxes(const ScriptedBoxes&) = delete;
    ScriptedBoxes& operator=(const ScriptedBoxes&) = delete;

    std::vector<std::string> Texts(const std::string& caption) const
    {
        std::vector<std::string> texts;
        for (const Shown& s : shown)
            if (s.caption == caption) texts.push_back(s.text);
        return texts;
    }

    std::vector<Shown> shown;
    std::vector<std::pair<std::string, int>> answers;  // caption, answer (first match is used once)
};

class ConnectFixture : public ::testing::Test {
protected:
    // A connection points the slot at its series' object and reads it, as
    // in the program.
    ConnectFixture()
    {
        InstallSlotConfigurationServices();
        SetTransferReplyTimeout(kTestTransferReplyMs);
    }

    void TearDown() override
    {
        for (InstrumentSlot& slot : InstrumentSlots) {
            ControlLink(LinkClose, slot);
            ResetSlot(slot);
        }
        for (int k = 0; k < kSlotCount; ++k) SlotConfigs[k] = &Kzb68xxConfigs[k];
        sims_.clear();
        ips_.clear();
        SetLanTimeout(5000);
        SetTransferReplyTimeout(0);
    }

    // A simulated instrument of the series on a fresh address with the
    // complete configuration of its series, slot k pointed at it.
    kzbsim::Instrument& AddInstrument(int k, int series, bool loadSettings = true)
    {
        sims_.push_back(std::make_unique<kzbsim::Instrument>(series));
        kzbsim::Instrument& sim = *sims_.back();
        std::string ip = NextFrameAddress();
        ips_.push_back(ip);
        EXPECT_TRUE(sim.ListenTcp(ip)) << ip;
        if (loadSettings) {
            sim.LoadCompleteConfiguration();
        }
        if (k >= 0) PointSlotAtLan(InstrumentSlots[k], ip);
        return sim;
    }

    std::vector<std::unique_ptr<kzbsim::Instrument>> sims_;
    std::vector<std::string> ips_;  // of sims_
};
