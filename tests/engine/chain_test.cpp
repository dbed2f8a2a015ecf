// Adding, removing and querying subscribers, and the change notices.

#include "tests/engine/EngineTest.h"

#include "platform/interface/Bitmap.h"
#include "platform/interface/Window.h"

namespace {

using ChainTest = EngineTest;

// Checks the first cell, the last cell and the separate chain (-1) alike. For positions {5, 0, 2}:
// 1 goes into the empty chain, 2 goes before it, and position 2 equals the length by then, so 3 is
// appended, giving 2, 1, 3.
TEST_F(ChainTest, AddLinksTheNewEntryAtItsPosition) {
    struct Case {
        std::vector<uint32> positions; // one add per position, in order
        std::vector<int32> order;      // the chain afterwards, by instance serial
    };
    const Case cases[] = {
        {{0}, {1}},
        {{0, 0}, {2, 1}},
        {{0, 1}, {1, 2}},       // at the length: appended
        {{0, 7}, {1, 2}},       // beyond the length: appended
        {{0, 1, 1}, {1, 3, 2}}, // A, B -> A, new, B
        {{5, 0, 2}, {2, 1, 3}},
    };
    for (const Case& c : cases) {
        for (int32 chain : {0, 63, -1}) {
            // Empties what the previous case left in this chain; the loop ends when a removal
            // finds no entry at the head.
            while (Host().RemoveSubscriber(chain, 0)) {
            }
            // The record must start empty here, as an instance's serial is its index among the
            // instantiate calls plus one.
            Recorder::Get().ClearCalls();
            for (uint32 position : c.positions)
                ASSERT_TRUE(Host().AddSubscriber(Plugin("rec-full"), chain, position));
            // Instances by their order of making in this case, 1 first.
            const auto made = Recorder::Get().Calls(Slot::Instantiate);
            std::vector<int32> order;
            for (void* data : Chain(chain)) {
                // Translates each data pointer in the chain back to its serial. The instances are
                // all alive, so their addresses differ and one call matches.
                for (size_t i = 0; i < made.size(); i++) {
                    if (made[i].data == data)
                        order.push_back(int32(i) + 1);
                }
            }
            EXPECT_EQ(order, c.order) << "chain " << chain;
            EXPECT_EQ(Host().GetSubscriberCount(chain), int32(c.order.size()));
        }
    }
}

TEST_F(ChainTest, FirstScreenModifiedCarriesTheCellOfTheCurrentSplit) {
    Split(2);
    // The argument is the number of cells along a side, 4 for split 2, not the split itself. A 640
    // x 480 picture gives cells of 640 / 4 = 160 by 480 / 4 = 120, hence right 159 and bottom 119.
    const BRect cell = Host().MiniBounds(4);
    EXPECT_EQ(cell, BRect(0, 0, 159, 119));
    // Split 2 shows 16 cells, so 63 is off the picture, yet it is told the same rectangle.
    // Negative chains are told it too, with their own number as the cell, -7 unchanged.
    for (int32 chain : {0, 9, 63, -1, -7}) {
        Recorder::Get().ClearCalls();
        ASSERT_TRUE(Host().AddSubscriber(Plugin("rec-full"), chain, 0));
        const auto told = Recorder::Get().Calls(Slot::ScreenModified);
        ASSERT_EQ(told.size(), 1u) << "chain " << chain;
        EXPECT_EQ(told[0].rect, cell);
        EXPECT_EQ(told[0].space, FFTVisualInspector::Bitmap(Engine())->ColorSpace());
        EXPECT_EQ(told[0].mode, 2);
        EXPECT_EQ(told[0].cell, chain);
        // Told before the entry was linked in: instantiate, then screen_modified.
        EXPECT_EQ(Recorder::Get().Calls()[0].slot, Slot::Instantiate);
    }
    Recorder::Get().ClearCalls();
    // An add still succeeds when no screen_modified call is recorded for the plug-in.
    ASSERT_TRUE(Host().AddSubscriber(Plugin("rec-bare"), 3, 0));
    EXPECT_TRUE(Recorder::Get().Calls(Slot::ScreenModified).empty());
}

TEST_F(ChainTest, CellAddsPostTheNoticeAndShowTheWindowSeparateAddsDoNeither) {
    NoticeCounter notices(Host());

    ASSERT_TRUE(Host().AddSubscriber(Plugin("rec-full"), -1, 0));
    // Settle's message queues behind any notice already posted, so a count of zero means that none
    // came, not that it is still on its way.
    ASSERT_TRUE(notices.Settle());
    EXPECT_EQ(notices.Count(), 0);
    EXPECT_TRUE(Engine()->IsHidden());

    // 64 is one past the last cell. The add is refused before anything is instantiated, but the
    // notice is posted all the same.
    EXPECT_FALSE(Host().AddSubscriber(Plugin("rec-full"), 64, 0));
    ASSERT_TRUE(eventually([&] { return notices.Count() == 1; }));
    // The one recorded call belongs to the separate add above.
    EXPECT_EQ(Recorder::Get().Calls(Slot::Instantiate).size(), 1u) << "nothing instantiated for chain 64";
    EXPECT_TRUE(Engine()->IsHidden());

    ASSERT_TRUE(Host().AddSubscriber(Plugin("rec-full"), 12, 0));
    ASSERT_TRUE(eventually([&] { return notices.Count() == 2; }));
    EXPECT_FALSE(Engine()->IsHidden());
}

// Whichever way an instance is refused, it has to be destroyed once with the data that instantiate
// stored, even if instantiate returned no ops. The missing slots matter only to the separate
// chain: rec-nodirect is refused at -1 and accepted in cell 0.
TEST_F(ChainTest, FailedInstancesAreDestroyedAndNothingIsAdded) {
    struct Case {
        const char* plugin;
        int32 chain;
        bool added;
        bool opsNull; // of the destroy call, when refused
    };
    const Case cases[] = {
        {"rec-null", 0, false, true},           {"rec-null", -1, false, true},
        {"rec-nodirect", -1, false, false},     {"rec-nowindowfilter", -1, false, false},
        {"rec-bare", -1, false, false},         {"rec-nodirect", 0, true, false}, // a cell tests no slot
        {"rec-nowindowfilter", 1, true, false},
    };
    for (const Case& c : cases) {
        Recorder::Get().ClearCalls();
        // The chains are not emptied between cases, so the count is compared with the one just
        // before the add.
        const int32 before = Host().GetSubscriberCount(c.chain);
        EXPECT_EQ(Host().AddSubscriber(Plugin(c.plugin), c.chain, 0), c.added) << c.plugin << " " << c.chain;
        EXPECT_EQ(Host().GetSubscriberCount(c.chain), before + (c.added ? 1 : 0));
        const auto made = Recorder::Get().Calls(Slot::Instantiate);
        const auto destroyed = Recorder::Get().Calls(Slot::Destroy);
        ASSERT_EQ(made.size(), 1u);
        if (c.added) {
            EXPECT_TRUE(destroyed.empty());
            continue;
        }
        ASSERT_EQ(destroyed.size(), 1u) << c.plugin;
        EXPECT_EQ(destroyed[0].data, made[0].data) << "destroy gets the data instantiate stored";
        EXPECT_EQ(destroyed[0].opsNull, c.opsNull);
    }
}

TEST_F(ChainTest, RemovingTheCurrentSubscriberHandsTheTurnToItsSuccessor) {
    // Position 99 is beyond the length each time, so the entries stand in the order of adding: A,
    // B, C.
    for (int i = 0; i < 3; i++)
        ASSERT_TRUE(Host().AddSubscriber(Plugin("rec-full"), 0, 99));
    const std::vector<void*> chain = Chain(0);
    RecorderBehaviour behaviour;
    // A direct call that answers B_TIMED_OUT gives up its turn, which moves the cursor to the next
    // entry.
    behaviour.direct = [](const RecordedCall&) { return int32(B_TIMED_OUT); };
    Recorder::Get().SetBehaviour(behaviour);
    ASSERT_EQ(Frame(), 0); // A passes the turn: B is current
    ASSERT_EQ(FFTVisualInspector::Cursor(Engine(), 0)->data, chain[1]);

    NoticeCounter notices(Host());
    // B goes while it is current, so the cursor must move to C; left alone it would point at a
    // removed entry.
    EXPECT_TRUE(Host().RemoveSubscriber(0, 1));
    EXPECT_EQ(FFTVisualInspector::Cursor(Engine(), 0)->data, chain[2]);
    // C has moved up to position 1 and is now both current and last, so no successor is left for
    // the cursor.
    EXPECT_TRUE(Host().RemoveSubscriber(0, 1));
    EXPECT_EQ(FFTVisualInspector::Cursor(Engine(), 0), nullptr)
        << "the last one gone: start at the head again";
    EXPECT_EQ(Chain(0), std::vector<void*>{chain[0]});
    ASSERT_TRUE(notices.Settle());
    EXPECT_EQ(notices.Count(), 0) << "RemoveSubscriber posts nothing";
    EXPECT_EQ(Recorder::Get().Calls(Slot::Destroy).size(), 2u);

    Recorder::Get().ClearCalls();
    ASSERT_EQ(Frame(), 0);
    const auto calls = Recorder::Get().Calls();
    // With a null cursor the frame begins at the head, which gets restart before direct. A still
    // times out, but with no other entry the frame ends after that one draw.
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].slot, Slot::Restart);
    EXPECT_EQ(calls[1].slot, Slot::Direct);
    EXPECT_EQ(calls[1].data, chain[0]);
}

// Covers a position past the end, an empty cell, chains past the last cell and the empty separate
// chain. None of them may reach a plug-in, so the record stays empty.
TEST_F(ChainTest, RemovalsOfMissingEntriesChangeNothing) {
    ASSERT_TRUE(Host().AddSubscriber(Plugin("rec-full"), 4, 0));
    Recorder::Get().ClearCalls();
    EXPECT_FALSE(Host().RemoveSubscriber(4, 1));
    EXPECT_FALSE(Host().RemoveSubscriber(5, 0));
    EXPECT_FALSE(Host().RemoveSubscriber(64, 0));
    EXPECT_FALSE(Host().RemoveSubscriber(-1, 0));
    EXPECT_EQ(Host().RemoveInternalSubscriber(4, 3), nullptr);
    EXPECT_EQ(Host().RemoveInternalSubscriber(70, 0), nullptr);
    EXPECT_TRUE(Recorder::Get().Calls().empty());
    EXPECT_EQ(Host().GetSubscriberCount(4), 1);
}

TEST_F(ChainTest, InternalRemovalAnswersTheSuccessorAndNotifiesAfterTheDestroy) {
    for (int i = 0; i < 3; i++)
        ASSERT_TRUE(Host().AddSubscriber(Plugin("rec-full"), -1, 99));
    const std::vector<void*> chain = Chain(-1);
    NoticeCounter notices(Host());
    Recorder::Get().ClearCalls();

    subscriber_list* successor = Host().RemoveInternalSubscriber(-1, 0);
    ASSERT_NE(successor, nullptr);
    EXPECT_EQ(successor->data, chain[1]);
    // The second removal has to wait for this notice. Otherwise the handler could read the record
    // after both destroys and store 2 where 1 is expected.
    ASSERT_TRUE(eventually([&] { return notices.Count() == 1; }));
    // B and C are left, so position 1 is now C.
    EXPECT_EQ(Host().RemoveInternalSubscriber(-1, 1), nullptr) << "the last one has no successor";
    ASSERT_TRUE(eventually([&] { return notices.Count() == 2; }));
    // Each notice came after its destroy.
    EXPECT_EQ(notices.DestroysAtNotice(), (std::vector<size_t>{1, 2}));
    EXPECT_EQ(Chain(-1), std::vector<void*>{chain[1]});
}

// Cell 2 holds an entry with a configure view and one without. The queries must tell a missing
// view from a missing entry or chain only by what they return: null, false or 0, with no failure.
TEST_F(ChainTest, QueriesAnswerForExistingEntriesOnly) {
    ASSERT_TRUE(Host().AddSubscriber(Plugin("rec-full"), 2, 0));
    ASSERT_TRUE(Host().AddSubscriber(Plugin("rec-bare"), 2, 1));
    plugin_descriptor* full = Plugin("rec-full");
    plugin_descriptor* bare = Plugin("rec-bare");

    EXPECT_EQ(Host().GetSubscriber(2, 0), full);
    EXPECT_EQ(Host().GetSubscriber(2, 1), bare);
    EXPECT_EQ(Host().GetSubscriber(2, -4), full) << "a negative position counts as the head";
    EXPECT_EQ(Host().GetSubscriber(2, 2), nullptr);
    EXPECT_EQ(Host().GetSubscriber(3, 0), nullptr);
    EXPECT_EQ(Host().GetSubscriber(64, 0), nullptr);
    EXPECT_EQ(Host().GetSubscriberCount(2), 2);
    EXPECT_EQ(Host().GetSubscriberCount(3), 0);
    EXPECT_EQ(Host().GetSubscriberCount(-1), 0);
    EXPECT_EQ(Host().GetSubscriberCount(64), 0);

    EXPECT_TRUE(Host().HasConfigure(2, 0));
    EXPECT_FALSE(Host().HasConfigure(2, 1));
    EXPECT_FALSE(Host().HasConfigure(2, 2));
    EXPECT_FALSE(Host().HasConfigure(64, 0));

    Recorder::Get().ClearCalls();
    EXPECT_EQ(Host().GetConfigure(2, 0), recorded_configure_view());
    EXPECT_EQ(Host().GetConfigure(2, 0), recorded_configure_view()) << "asked again each time";
    EXPECT_EQ(Host().GetConfigure(2, 1), nullptr);
    EXPECT_EQ(Host().GetConfigure(2, 5), nullptr);
    EXPECT_EQ(Host().GetConfigure(64, 0), nullptr);
    // Only the two queries for rec-full reach a configure slot; the three that answer null leave
    // no call in the record.
    EXPECT_EQ(Recorder::Get().Calls(Slot::Configure).size(), 2u);

    EXPECT_EQ(Host().GetPlugin(-1), nullptr);
    // The count itself is the first position past the end of the list.
    EXPECT_EQ(Host().GetPlugin(Host().GetPluginCount()), nullptr);
}

TEST_F(ChainTest, EachRegistrationGetsItsNoticeUntilItIsRemoved) {
    NoticeCounter once(Host()), twice(Host());
    // The constructor has registered this handler already, so it is now in the list twice and gets
    // two notices for one change.
    Host().PseudoAddHandler(twice.Handler());
    // Chain 100 does not exist; the refused add serves here only to cause a notice without
    // changing a chain.
    EXPECT_FALSE(Host().AddSubscriber(Plugin("rec-full"), 100, 0));
    ASSERT_TRUE(eventually([&] { return once.Count() == 1 && twice.Count() == 2; }));

    Host().PseudoRemoveHandler(twice.Handler()); // both of its registrations
    EXPECT_FALSE(Host().AddSubscriber(Plugin("rec-full"), 100, 0));
    ASSERT_TRUE(eventually([&] { return once.Count() == 2; }));
    // The other handler's notice says nothing about this looper, so its own queue is emptied
    // before the count is trusted.
    ASSERT_TRUE(twice.Settle());
    EXPECT_EQ(twice.Count(), 2);
}

TEST_F(ChainTest, AHandlerWithoutLooperIsSkippedAndStaysRegistered) {
    BHandler loose("loose");
    NoticeCounter notices(Host());
    // Registered after the counter and found at the head of the list below: new handlers go in
    // front.
    Host().PseudoAddHandler(&loose);
    EXPECT_FALSE(Host().AddSubscriber(Plugin("rec-full"), 64, 0));
    ASSERT_TRUE(eventually([&] { return notices.Count() == 1; }));
    EXPECT_EQ(FFTVisualInspector::Handlers(Engine())->handler, &loose);
    // The engine outlives this local handler, so leaving it registered would leave a dangling
    // pointer in the list.
    Host().PseudoRemoveHandler(&loose);
}

} // namespace

// The data lock is gone only while the engine is torn down; every operation
// that needs it then changes nothing and draws nothing.
TEST_F(ChainTest, WithoutTheDataLockNothingChangesAndNothingIsDrawn) {
    ASSERT_TRUE(Host().AddSubscriber(Plugin("rec-full"), 0, 0));
    ASSERT_TRUE(Host().AddSubscriber(Plugin("rec-full"), -1, 0));
    // Every later acquire of this semaphore fails at once, so the calls below return instead of
    // blocking.
    ASSERT_EQ(delete_sem(FFTVisualInspector::DataLock(Engine())), B_OK);
    Recorder::Get().ClearCalls();

    EXPECT_EQ(Host().Filter(test_block(64)), 0) << "dropped";
    EXPECT_FALSE(Host().RemoveSubscriber(0, 0));
    EXPECT_FALSE(Host().AddSubscriber(Plugin("rec-full"), 1, 0));
    // The window still handles the message, but the split stays at 0 because the change needs the
    // lock.
    Split(2);
    EXPECT_EQ(FFTVisualInspector::MiniMode(Engine()), 0);
    Host().FileChanged("/music/one.flac");

    // Only the refused add's own instance was made, and destroyed at once.
    const auto calls = Recorder::Get().Calls();
    // The add makes its instance before it finds the lock gone, then destroys it. No
    // screen_modified, direct or file_changed call may stand beside these two.
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].slot, Slot::Instantiate);
    EXPECT_EQ(calls[1].slot, Slot::Destroy);
    EXPECT_EQ(Chain(0).size(), 1u);
    EXPECT_EQ(Chain(-1).size(), 1u);
}
