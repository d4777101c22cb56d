/*
 * Builds a canvas holding a skip button, puts the notice on that button, and checks the label the
 * notice shows. Each test sends a status through the static Report call, which takes no object and
 * so has to find the notice made in SetUp. The tests then advance time or frames and read the
 * label's text, alpha and rectangle. Statuses for an advertisement that did appear must leave the
 * label hidden.
 */
#include <gtest/gtest.h>

#include "engine/scene/Transform.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/ads/RewardUnavailableNotice.h"
#include "support/EngineTest.h"

namespace {

class RewardUnavailableNoticeTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        engine::GameObject* canvas = engine::GameObject::Create("Canvas");
        canvas->AddComponent<engine::Canvas>();
        engine::GameObject* skip = engine::GameObject::Create("skipButton");
        skip->transform().SetParent(&canvas->transform(), false);
        skip->AddComponent<engine::RectTransform>();
        notice = skip->AddComponent<RewardUnavailableNotice>();
    }
    bool Shown() const { return notice->label->IsShown(); }
    engine::GameObject* skipButton() const { return &notice->gameObject(); }
    RewardUnavailableNotice* notice = nullptr;
};

TEST_F(RewardUnavailableNoticeTest, SaysWhyBrieflyAndFadesOut) {
    ASSERT_TRUE(notice->label);
    EXPECT_FALSE(Shown());
    RewardUnavailableNotice::Report(RewardAdStatus::NoInternet);
    ASSERT_TRUE(Shown());
    EXPECT_EQ(notice->label->text, "No internet connection");
    // Half a fade past the hold puts the alpha near 0.5. The wide band from 0.2 to 0.8 leaves room
    // for frame steps.
    RunSeconds(RewardUnavailableNotice::HOLD_SECONDS + RewardUnavailableNotice::FADE_SECONDS / 2);
    ASSERT_TRUE(Shown());
    EXPECT_GT(notice->label->color.a, 0.2f);
    EXPECT_LT(notice->label->color.a, 0.8f);
    RunSeconds(RewardUnavailableNotice::FADE_SECONDS);
    EXPECT_FALSE(Shown());

    // A report after a finished fade has to restore full alpha as well as the text, or the new
    // message would be invisible.
    RewardUnavailableNotice::Report(RewardAdStatus::NoVideoNoInterstitialReward);
    EXPECT_EQ(notice->label->text, "No video available right now");
    EXPECT_FLOAT_EQ(notice->label->color.a, 1.0f);
}

TEST_F(RewardUnavailableNoticeTest, SitsUnderTheButtonAndHidesWithIt) {
    RewardUnavailableNotice::Report(RewardAdStatus::NoInternet);
    Frames(1);
    engine::UIRect button = skipButton()->GetComponent<engine::RectTransform>()->ScreenRect();
    engine::UIRect message = notice->label->ScreenRect();
    EXPECT_NEAR(message.max.x, button.max.x, 1);
    // Screen y grows downwards, so the label's top edge must have a larger y than the button's
    // bottom edge.
    EXPECT_GT(message.min.y, button.max.y);
    skipButton()->SetActive(false);
    EXPECT_FALSE(Shown());
}

TEST_F(RewardUnavailableNoticeTest, StaysQuietWhenSomethingIsShown) {
    RewardUnavailableNotice::Report(RewardAdStatus::ShowVideoReward);
    RewardUnavailableNotice::Report(RewardAdStatus::ShowInterstitialReward);
    EXPECT_FALSE(Shown());
}

}  // namespace
