# Read by CTest after every test program has listed its tests: the long tests get a cost, so
# that a run with no timings of its own yet (a fresh clone, CI) starts them first instead of
# finding one of them at the end with every other core idle. Once a run has finished, CTest
# schedules by the times it measured itself and these figures no longer count.
#
# Each entry is a pattern of test names and the wall seconds one such test took on a loaded
# machine (from a finished run's Testing/Temporary/CTestCostData.txt); a pattern that no longer
# matches anything costs nothing but a schedule less good. A pattern that names a case of a
# program that runs a suite per process gives that case an entry of its own; one that names
# such a suite (`^module\\.Suite$`) gives the suite's entry its cost.
set(frambolt_long_tests
    "^app\\.FirstHourJourneyTest\\." 300
    "^export\\.ShareVideoPreparationTest$" 55
    "^editor\\.SaveSurvivalTest\\.AKilledProjectSaveLeavesTheOldOrTheNewProjectWhole$" 100
    "^editor\\.SaveSurvivalTest\\.AKilledVersionSaveLeavesEveryVersionWhole$" 70
    "^editor\\.SaveSurvivalTest\\.AKilledSettingsSaveLeavesTheOldOrTheNewSettingsWhole$" 40
    "^export\\.FormatsAndRates/ExportedFileProbe\\." 25
    "^app\\.RecordingBarEndToEndTest\\." 38
    "^app\\.(SignInDialogTest|LocalAccountsFlowTest|GoogleSignInFlowTest)$" 32
    "^app\\.EditorWindowTest$" 28
    "^app\\.EditorFirstUseTest$" 30
    "^editor\\.ExportJobTest$" 26
    "^editor\\.Inspector/EditorCommandJoinsTest$" 29
    "^editor\\.ExportJobTest\\.AVideoWaitsForItsShareLinkWhoseToastStandsAlone$" 28
    "^editor\\.ExportJobTest\\.AudioOnlyAndImageExportsWriteTheirFormats$" 26
    "^app\\.PermissionWelcomeDialogTest$" 22
    "^editor\\.EditorIdleTest\\.APausedEditorWhereNothingChangesUsesAlmostNoProcessorTime$" 34
    # Its own process: the allocator settings it makes bind only the arenas not yet opened.
    "^editor\\.EditorIdleTest\\.OpeningAndClosingAnEditorFiveTimesLeavesTheMemoryOfTheFirstClose$" 12
    "^media\\.Encoder\\.WritesRequestedCodecsSizeRateAndDuration$" 19
    "^capture\\.RecordingSurvivalTest$" 20
    "^capture\\.Sizes/RecordingAvSync\\." 20
    "^app\\.RecordingEndToEndTest\\." 28
    "^app\\.QuitAfterExportTest$" 30
    "^app\\.RecordingCopySoundTest$" 60
    "^app\\.EditorWindowTest\\.ThePanelsButtonsExportTheSoundAndAStillThroughTheJob$" 26
    "^capture\\.SystemAudio\\.MicrophoneAndSystemAudioAreSeparateTracksThroughPauses$" 26
    "^capture\\.SystemAudio\\.APauseIsLeftOutOfTheJoinedRecording$" 26
    "^capture\\.SystemAudio\\.RecordingHoldsTheTonePlayedOnTheDefaultSink$" 26
    "^capture\\.CameraCapture\\.RecordsPictureAndMicrophoneInStepToMovAndMp4$" 25
    "^app\\.EditorWindowTest\\.NotificationsReachOnlyTheirWindow$" 24
    "^render\\.SceneTransitionImages\\.ContactSheetOfEveryStyleOnAFullHdStage$" 23
    "^editor\\.AnnotationStageTest\\.HTMLShowsItsTextUntilTheSnapshotIsReady$" 23
    "^app\\.EditorWindowTest\\.EscapeUndoesOneThingAtATimeInTheKeyWindowOnly$" 23
    "^app\\.EditorWindowTest\\.OpensAtItsSizeShowsThePlayheadFrameAndSavesOnce$" 23
    "^export\\.VideoExportTest\\.FramesMatchTheCompositorAtTheSameInstant$" 22
    "^app\\.EditorWindowTest\\.ThePerformanceToggleShowsItsPaneAndAnUnknownQualityReadsBalanced$" 20
    "^export\\.StillImageExportTest\\.WritesEachFormatOfTheComposedFrame$" 20
    "^capture\\.SystemAudio\\.TheChosenMicrophoneAndAnOutputThatIsGoneAreRecorded$" 20
    "^capture\\.Sources/RecordingDeviceLossTest$" 16
    "^app\\.EditorWindowTest\\.ARatioClickIsOneUndoStepAndOneSaveAndTheSelectedRatioNothing$" 20
    "^app\\.EditorWindowTest\\.EscapeEndsTitleEditingThenClosesThePreviewThenDeselects$" 19
    "^capture\\.ScreenRecording\\." 19
    "^export\\.SegmentedExportResume\\.AChangedFrameRateReusesNothing$" 19
    "^app\\.EditorWindowTest\\.TheExpandedRailListsTheSegmentInItsLayersMenu$" 19
    "^editor\\.ExportJobTest\\.SleepPausesALongExportAndWakeResumesItsSegments$" 19
    "^capture\\.AudioOnlyCapture\\.RecordsTheMicrophoneAsMonoAacM4a$" 19
    "^render\\.RealChromiumHTMLRenderer\\.RendersATransparentSnapshotAtTheScale$" 19
    "^render\\.RealChromiumHTMLRenderer$" 21
    "^export\\.SegmentedExportResume\\.AKilledExportResumesWithItsFinishedSegmentsUntouched$" 18
    "^capture\\.CameraCapture\\.APauseIsLeftOutOfTheFile$" 18
    # A headless sway with its XWayland each, the application in a process of its own on it.
    "^app\\.Backends/XWaylandRecordings$" 50
    "^app\\.Backends/XWaylandTiling$" 40
    "^app\\.XWaylandClicks$" 45
    # Three headless GNOME desktops, one after another, each recorded through its portal.
    "^capture\\.GnomeRecording$" 200
    # One headless GNOME desktop and the whole application on it: two takes and an export.
    "^app\\.GnomeApplication$" 150)

# The tests that sign in against the identity emulator: they take a listener of the run's
# emulators' host (started once, see tests/CMakeLists.txt) instead of starting the emulator.
set(frambolt_emulator_tests
    "^cloud\\.(AuthServiceEmulatorTest|GoogleSignInTest)(\\.|$)"
    "^app\\.(LocalAccountsFlowTest|SignInDialogTest|SignInServiceWaitTest|GoogleSignInFlowTest|FirstHourJourneyTest|CaptionWindowTest|QuitAfterExportTest|KilledExportTest|SecondLaunchRefusalsOfTheApplicationTest)(\\.|$)")
# Cases of a program that runs a suite per process (support/discover_suites.cmake) that still
# need a process of their own: Qt's sound output stays with the first sound server a process
# reached, so a case that starts a private one cannot follow another that did.
#
# The cases timed against the wall clock alone (RUN_SERIAL below) have an entry of their own too,
# so that only they, and not the rest of their suite, keep the other tests waiting.
set(frambolt_own_process_tests
    "^media\\.PreviewPlayerTest\\."
    "^editor\\.Sources/PreviewCutCrossingTest\\."
    # After any case of this suite, the next one's pointer moves no longer reach the drawer's
    # cards as hover (no window or modal is left behind; the cause is not found yet).
    "^editor\\.MediaPreviewSheetTest\\."
    "^app\\.EditorWindowTest\\.SpaceOnAnIdleEditorShowsALaterFrame"
    # Each case starts the application, its identity emulator and Secret Service anew.
    "^app\\.SecondLaunchRefusalsOfTheApplicationTest\\.")
# Read once before the programs list their tests (a program that runs a suite per process gives
# each long case above an entry of its own) and once after: the first reading needs only the lists.
if(NOT frambolt_schedule_lists_read)
    set(frambolt_schedule_lists_read TRUE)
    return()
endif()
set_tests_properties(support.auth_emulator_host.start PROPERTIES COST 1000)

# The share of a processor core each entry takes from the run's pool (`cores`, a hundred per
# core: scripts/test hands CTest a resource file that says how many there are). Most entries
# take a whole core; one that waits for much of its time (for a recording's seconds, a child
# process, a timer) takes what test_cpu_shares.txt says it was measured to use, so that on a
# machine with few cores it runs beside the busy ones instead of keeping a core idle. Without a
# resource file (a plain `ctest -jN`) CTest ignores the shares.
file(STRINGS "${CMAKE_CURRENT_LIST_DIR}/test_cpu_shares.txt" frambolt_share_lines REGEX "^[0-9]")
set(frambolt_shared_entries)
set(frambolt_entry_shares)
foreach(frambolt_line IN LISTS frambolt_share_lines)
    if(frambolt_line MATCHES "^([0-9]+) (.+)$")
        list(APPEND frambolt_entry_shares "${CMAKE_MATCH_1}")
        list(APPEND frambolt_shared_entries "${CMAKE_MATCH_2}")
    endif()
endforeach()

foreach(frambolt_program core platform project media render export capture cloud editor app)
    foreach(frambolt_test IN LISTS ${frambolt_program}_tests_TESTS)
        foreach(frambolt_pattern IN LISTS frambolt_emulator_tests)
            if(frambolt_test MATCHES "${frambolt_pattern}")
                set_tests_properties("${frambolt_test}" PROPERTIES
                    FIXTURES_REQUIRED auth_emulator_host
                    ENVIRONMENT_MODIFICATION
                    "FRAMBOLT_AUTH_EMULATOR_HOST_FILE=set:${frambolt_auth_emulator_host_file}")
            endif()
        endforeach()
        # Playback timed against the wall clock (at each cut, into another file's player, after
        # a press of Space, the journey's play across its cuts), and a recording whose sound is
        # placed against its picture within a frame: run alone, so the tests beside it don't
        # take the processor from the player or the recorder it measures. Tests that only wait
        # beside it were seen to hold up the switch at a cut by a fifth of a second on a loaded
        # machine, and to starve the recorder's grabber of half its frames.
        if(frambolt_test MATCHES
           "PreviewCutCrossingTest|PreviewCutIntoAnotherFileTest|SpaceOnAnIdleEditorShowsALaterFrame|FirstHourJourneyTest|RecordingCopySoundTest")
            set_tests_properties("${frambolt_test}" PROPERTIES RUN_SERIAL TRUE)
        endif()
        # The first-hour journey records the display, signs in against the emulator and
        # exports with ffmpeg: beside the app tests' "ui" it carries the labels of each, and
        # "journey" so that a quick run can leave it out (ctest -LE journey).
        if(frambolt_test MATCHES "^app\\.FirstHourJourneyTest\\.")
            set_tests_properties("${frambolt_test}" PROPERTIES LABELS "ui;x11;media;net;journey")
        endif()
        # A headless GNOME desktop (gnome-shell rendering in software, its portal, PipeWire) is
        # the heaviest process of the run: one at a time, labelled so that a quick run can leave
        # it out (ctest -LE gnome).
        if(frambolt_test MATCHES "^(capture\\.GnomeRecording|app\\.GnomeApplication)(\\.|$)")
            set_tests_properties("${frambolt_test}" PROPERTIES LABELS "x11;media;gnome"
                RESOURCE_LOCK gnome_desktop)
        endif()
        # xdg-desktop-portal-wlr 0.7 writes every still it takes to /tmp/out.png: one of the
        # tests whose desktop takes stills through it at a time.
        if(frambolt_test MATCHES "^(app\\.Backends/XWaylandRecordings|capture\\.WaylandDesktopScreen)(\\.|$)")
            set_tests_properties("${frambolt_test}" PROPERTIES RESOURCE_LOCK wlr_still_file)
        endif()
        list(FIND frambolt_shared_entries "${frambolt_test}" frambolt_index)
        set(frambolt_share 100)
        if(frambolt_index GREATER -1)
            list(GET frambolt_entry_shares ${frambolt_index} frambolt_share)
        endif()
        set_tests_properties("${frambolt_test}" PROPERTIES RESOURCE_GROUPS "cores:${frambolt_share}")
        set(frambolt_entries ${frambolt_long_tests})
        while(frambolt_entries)
            list(POP_FRONT frambolt_entries frambolt_pattern frambolt_cost)
            if(frambolt_test MATCHES "${frambolt_pattern}")
                set_tests_properties("${frambolt_test}" PROPERTIES COST ${frambolt_cost})
                break()
            endif()
        endwhile()
    endforeach()
endforeach()
