#pragma once
// The sample host app: a main screen and a second screen, both carrying the
// ad banner. It sets the library up once its frame exists, tells it which
// screen is showing, answers its position requests with a short walk, and
// releases it when the app ends.

#include <memory>
#include <string>

#include "SampleSettings.h"
#include "SampleWalk.h"
#include "vuna/app/Application.h"
#include "vuna/ui/IActionEventListener.h"
#include "vuna/ui/controls/Form.h"

namespace TavroSample {

enum class SampleScreen { Main, Second };

class SampleApp : public Osp::App::Application, public Osp::Ui::IActionEventListener {
public:
    // Softkey actions of the app's forms (see the form resources).
    static const int ACTION_EXIT = 101;
    static const int ACTION_NEXT = 102;
    static const int ACTION_BACK = 103;

    explicit SampleApp(const SampleSettings& settings);
    ~SampleApp() override;

    bool OnAppInitializing() override;
    bool OnAppTerminating() override;
    void OnActionPerformed(const Osp::Ui::Control& source, int actionId) override;

    // The host switching screens: the frame shows the form and the library
    // moves its banner there.
    result ShowScreen(SampleScreen screen);

    // The host's own calls into the library, as the app's menus would make them.
    void CheckIn(double latitude, double longitude, const std::string& keyword);
    bool Persist(double latitude, double longitude, const std::string& keyword);
    void SetPersistTimer(int milliseconds);
    bool StopPersist();
    // The host ending its use of the library while the app runs on: the
    // library is released, the forms stay on screen with their banners.
    void ReleaseAds();

    Osp::Ui::Controls::Form* GetMainForm() const { return m_pMainForm; }
    Osp::Ui::Controls::Form* GetSecondForm() const { return m_pSecondForm; }
    // False when the library could not be set up; the app then runs without ads.
    bool HasAds() const { return m_bAdsReady; }
    // The user chose Exit; whoever runs the loop ends the app.
    bool IsExitRequested() const { return m_bExitRequested; }
    SampleWalk& GetWalk() { return m_walk; }

private:
    Osp::Ui::Controls::Form* AddForm(Osp::Ui::Controls::Frame& frame, const wchar_t* resourceId);
    bool SetUpAds(Osp::Ui::Controls::Frame& frame);

    SampleSettings m_settings;
    SampleWalk m_walk;
    Osp::Ui::Controls::Form* m_pMainForm = nullptr;    // owned by the frame
    Osp::Ui::Controls::Form* m_pSecondForm = nullptr;  // owned by the frame
    bool m_bAdsReady = false;
    bool m_bExitRequested = false;
};

}  // namespace TavroSample
