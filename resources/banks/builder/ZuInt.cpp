// The internal bank "Zu Int": the instrument's showcase, designed patch by patch. Each group
// shows another side of the voice architecture: layered sampled attacks over cyclic bodies,
// ring modulation between pairs, velocity and key-scaling curves, pressure, auto-bend, the LFO
// shapes and the three voice modes.

#include "Banks.h"
#include "Voicing.h"

namespace banks
{

// Returns the bank's patches in listing order, and that order is the order of the bank: the group
// comments label the slots, so inserting, removing or moving an entry shifts every later slot.
// Each entry is a P(...) chain naming the patch and giving it two or four S(...) sources, S1 to S4
// in argument order, followed by its voice mode, vibrato, auto-bend and similar settings.
std::vector<Patch> zuIntBank()
{
    // Ring Lead and Laser Zap go through ringHandOver here, because handOverAtTheTop returns any
    // ring-modulated patch unchanged. ringHandOver makes the patch four-source and copies S1/S2
    // into S3/S4 as sines that ring the same way (am34 takes am12) with key scaling +30 on curve
    // 1, while S1/S2 get -30. Tube Bell already fills all four sources, so it sets the same
    // handover by hand on its S2. Its level becomes 90 + kTopHandOverMiddle = 98, and
    // ks(-kTopHandOver) gives -30 on curve(1), so S2 goes out between notes 84 and 96.
    return {
        // Pianos and electric pianos (IA-1..IA-6)
        P("Zu Grand", 56, S(225).lv(88).env(0, 52, 0, 26).vel(36, 1), // hammer and body of the sampled piano
          S(86).lv(86).env(0, 66, 0, 28).vel(30, 1).ks(-12), // cyclic string body, longer in the bass
          S(227).lv(72).env(0, 27, 0, 20).vel(44, 2),        // hammer noise, only when struck hard
          S(150).fn(4).lv(72).env(0, 62, 0, 28).vel(24, 1).ks(14))
            .poly2(),
        P("Bright Pno", 58, S(88).lv(90).env(0, 62, 0, 26).vel(30, 0).ks(10),
          S(227).tr(12).lv(76).env(0, 30, 0, 20).vel(40, 2))
            .poly2(),
        P("Tine EP", 56, S(47).lv(88).env(0, 64, 10, 32).vel(34, 1),
          S(1).tr(24).lv(80).env(0, 36, 0, 26).vel(50, 2).ks(-16), // tine bell, bright on hard notes
          S(95).fn(-5).lv(80).env(0, 62, 8, 32).vel(30, 1), S(94).fn(5).lv(78).env(0, 60, 8, 32).vel(30, 1))
            .poly2()
            .vib(5, 30),
        P("Suitcase", 60, S(152).lv(88).env(0, 60, 14, 30).vel(30, 5),
          S(154).tr(12).fn(3).lv(74).env(0, 44, 0, 26).vel(46, 2))
            .vib(6, 15, 0),
        P("Funk Clavi", 62, S(50).lv(90).env(0, 48, 20, 8).vel(38, 0).velT(-12),
          S(97).fn(6).lv(82).env(0, 40, 10, 8).vel(40, 2))
            .bend(3),
        P("Harpsichrd", 60, S(98).lv(88).env(0, 56, 0, 18).vel(12),
          S(157).tr(12).lv(82).env(0, 50, 0, 16).vel(12), S(158).tr(-12).lv(76).env(0, 52, 0, 18).vel(10),
          S(1).tr(24).lv(55).env(0, 26, 0, 10).vel(20))
            .poly2(),
        // Organs (IA-7..IB-2)
        P("Jazz Organ", 60, S(72).lv(88).env(0, 50, 100, 10).vel(0),
          S(135).fn(3).lv(84).env(0, 50, 100, 10).vel(0), S(3).lv(70).env(0, 18, 0, 8).vel(10),
          S(137).fn(-3).lv(80).env(0, 50, 100, 10).vel(0))
            .vib(7, 32),
        P("Rock Organ", 62, S(136).lv(90).env(0, 50, 100, 12).vel(0),
          S(141).fn(6).lv(86).env(0, 50, 100, 12).vel(0).pres(-40))
            .vib(10, 40)
            .pvib(12),
        P("Drawbars", 56, S(137).lv(88).env(0, 50, 100, 10).vel(0),
          S(138).tr(12).lv(84).env(0, 50, 100, 10).vel(0), S(1).tr(-12).lv(80).env(0, 50, 100, 10).vel(0),
          S(4).lv(66).env(0, 20, 0, 8).vel(0))
            .vib(6, 30),
        P("Cathedral", 54, S(139).lv(86).env(24, 50, 100, 50).vel(0),
          S(140).tr(-12).lv(86).env(26, 50, 100, 52).vel(0), S(183).tr(12).lv(80).env(28, 50, 100, 50).vel(0),
          S(184).tr(19).lv(68).env(30, 50, 100, 48).vel(0))
            .poly2(),
        // Strings and ensembles (IB-3..IB-8)
        P("Strings", 56, S(222).lv(82).env(6, 40, 0, 30).vel(24, 1),
          S(235).lv(86).env(36, 50, 100, 48).vel(16, 1), S(42).fn(-6).lv(82).env(38, 50, 100, 50).vel(18, 1),
          S(43).fn(6).lv(82).env(38, 50, 100, 50).vel(18, 1))
            .vib(6, 22)
            .vibDelay(40),
        P("Slow Str", 54, S(85).fn(-8).lv(86).env(52, 50, 100, 56).vel(10),
          S(85).fn(8).lv(86).env(54, 50, 100, 56).vel(10),
          S(44).tr(12).lv(74).env(60, 50, 100, 58).vel(0).ks(20),
          S(235).tr(-12).lv(76).env(56, 50, 100, 54).vel(0))
            .vib(5, 20)
            .vibDelay(56),
        P("Pizzicato", 64, S(224).lv(90).env(0, 38, 0, 18).vel(34, 1),
          S(43).lv(74).env(0, 30, 0, 16).vel(40, 2))
            .poly2(),
        P("Solo Violn", 66, S(84).lv(90).env(30, 50, 100, 34).vel(24, 1).velT(-14),
          S(221).lv(78).env(4, 36, 0, 24).vel(30, 1))
            .solo()
            .vib(10, 26)
            .vibDelay(46)
            .pvib(20),
        P("Orchestra", 54, S(149).lv(88).env(14, 54, 90, 40).vel(24, 1),
          S(85).fn(6).lv(82).env(30, 50, 100, 44).vel(16),
          S(147).tr(-12).lv(78).env(20, 50, 92, 36).vel(34, 0), S(222).lv(76).env(0, 36, 0, 24).vel(30, 1))
            .vib(5, 22)
            .vibDelay(36),
        P("Str Pad", 56, S(44).fn(-5).lv(86).env(44, 50, 100, 56).vel(10),
          S(73).fn(5).lv(84).env(48, 50, 100, 56).vel(10))
            .vib(5, 18, 0),
        // Brass and winds (IC-1..IC-8)
        P("Brass", 60, S(78).lv(90).env(22, 52, 86, 28).vel(30, 0).velT(-18),
          S(79).fn(6).lv(86).env(24, 52, 86, 28).vel(30, 0).velT(-18))
            .ab(-14, 14, 20)
            .vib(6, 26),
        P("Trumpet", 66, S(228).lv(84).env(0, 40, 0, 20).vel(30, 1),
          S(82).lv(90).env(16, 50, 92, 26).vel(34, 0).velT(-20))
            .solo()
            .ab(-16, 12, 24)
            .vib(9, 28)
            .pvib(18),
        P("Fr Horn", 60, S(41).lv(90).env(30, 50, 94, 36).vel(24, 1).velT(-12),
          S(76).tr(-12).fn(4).lv(80).env(32, 50, 94, 36).vel(20, 1))
            .vib(5, 22)
            .vibDelay(44),
        P("Brass Sect", 52, S(78).fn(-6).lv(86).env(20, 52, 88, 28).vel(30).velT(-16),
          S(80).fn(6).lv(86).env(22, 52, 88, 28).vel(30).velT(-16),
          S(147).tr(-12).lv(82).env(22, 52, 88, 28).vel(30).velT(-16),
          S(81).tr(12).lv(70).env(26, 48, 60, 26).vel(44, 2))
            .ab(-12, 14, 20)
            .vib(5, 26),
        P("Flute", 64, S(63).lv(90).env(20, 50, 96, 28).vel(24, 1),
          S(239).tr(12).lv(48).env(8, 34, 30, 20).vel(30, 1).noVib())
            .solo()
            .vib(8, 24)
            .vibDelay(40)
            .pvib(16),
        P("Clarinet", 64, S(116).lv(90).env(16, 50, 96, 24).vel(26, 1),
          S(117).fn(4).lv(80).env(18, 50, 96, 24).vel(26, 1))
            .solo()
            .vib(4, 24)
            .vibDelay(48),
        P("Oboe", 64, S(118).lv(90).env(14, 50, 96, 22).vel(24, 1),
          S(119).tr(12).lv(68).env(18, 50, 90, 22).vel(30, 2))
            .solo()
            .vib(8, 28)
            .vibDelay(42)
            .pvib(14),
        P("Shakuhachi", 60, S(229).lv(84).env(0, 40, 0, 20).vel(30, 1),
          S(236).lv(86).env(24, 50, 100, 30).vel(20, 1), S(120).lv(82).env(26, 50, 96, 30).vel(20, 1),
          S(239).tr(24).lv(58).env(20, 40, 30, 20).vel(20).noVib())
            .solo()
            .ab(-20, 30, 16)
            .vib(10, 20)
            .pvib(22),
        // Winds, reeds and pads (ID-1..ID-8)
        P("Pan Flute", 60, S(231).lv(84).env(0, 38, 0, 18).vel(30, 1),
          S(237).lv(86).env(18, 50, 100, 32).vel(20, 1), S(64).lv(80).env(20, 50, 96, 32).vel(20, 1),
          S(232).tr(12).lv(60).env(0, 30, 0, 18).vel(40, 2))
            .ab(-10, 18)
            .vib(7, 22),
        P("Harmonica", 64, S(65).lv(90).env(12, 50, 96, 20).vel(26, 1).pres(-30),
          S(198).fn(6).lv(82).env(14, 50, 96, 20).vel(26, 1))
            .solo()
            .ab(-18, 20, 20)
            .vib(12, 30)
            .pvib(26)
            .bend(3),
        P("Warm Pad", 52, S(14).fn(-10).lv(84).env(48, 50, 100, 56).vel(10),
          S(14).fn(10).lv(84).env(48, 50, 100, 56).vel(10), S(39).tr(-12).lv(84).env(44, 50, 100, 54).vel(10),
          S(73).tr(12).lv(70).env(58, 50, 100, 58).vel(0).ks(24))
            .vib(4, 16),
        P("Glass Pad", 52, S(1).tr(24).lv(80).env(2, 62, 30, 56).vel(30, 1),
          S(5).fn(3).lv(72).env(4, 60, 20, 54).vel(30, 1), S(44).lv(86).env(46, 50, 100, 58).vel(10),
          S(2).fn(-4).lv(80).env(40, 50, 100, 58).vel(10))
            .vib(4, 14),
        P("Choir", 54, S(131).lv(88).env(40, 50, 100, 50).vel(16, 1),
          S(132).fn(6).lv(86).env(42, 50, 100, 50).vel(16, 1), S(238).lv(80).env(46, 50, 100, 52).vel(10),
          S(233).lv(70).env(10, 40, 0, 30).vel(30, 1))
            .vib(7, 22)
            .vibDelay(50),
        P("Sweep Pad", 50, S(21).lv(84).env(30, 50, 100, 56).vel(10),
          S(28).fn(8).lv(82).dly(30).env(40, 50, 100, 58).vel(10),
          S(33).tr(12).lv(76).dly(50).env(50, 50, 100, 58).vel(0),
          S(4).lv(74).dly(56).env(56, 50, 100, 60).vel(0))
            .vib(6, 4, 0),
        P("Dark Pad", 56, S(39).lv(88).env(50, 50, 100, 58).vel(10),
          S(60).tr(-12).fn(6).lv(84).env(52, 50, 100, 58).vel(10))
            .vib(5, 8, 0)
            .pvib(16),
        P("Space Pad", 50, S(44).lv(84).env(46, 50, 100, 62).vel(10),
          S(190).tr(12).lv(78).env(50, 50, 100, 62).vel(10), S(1).tr(31).lv(70).env(60, 50, 100, 62).vel(0),
          S(73).tr(-12).lv(80).env(50, 50, 100, 60).vel(10))
            .vib(12, 40, 3),
        // Basses (iA-1..iA-6)
        P("Ac Bass", 70, S(55).tr(-12).lv(90).env(0, 56, 0, 14).vel(30, 1),
          S(104).tr(-12).fn(3).lv(84).env(0, 48, 0, 12).vel(34, 2))
            .bend(2),
        P("Fingered", 70, S(219).tr(-12).lv(86).env(0, 46, 0, 12).vel(32, 1),
          S(105).tr(-12).lv(90).env(0, 60, 20, 14).vel(30, 1))
            .solo(),
        P("Slap Bass", 66, S(108).tr(-12).lv(90).env(0, 52, 10, 10).vel(34, 0),
          S(110).tr(0).lv(80).env(0, 30, 0, 8).vel(50, 3))
            .bend(5),
        P("Fretless", 70, S(61).tr(-12).lv(90).env(4, 60, 30, 16).vel(26, 1),
          S(111).tr(-12).fn(4).lv(84).env(4, 58, 24, 16).vel(26, 1))
            .solo()
            .ab(-16, 26, 20)
            .vib(6, 22)
            .bend(2),
        P("Synth Bass", 66, S(113).tr(-12).lv(90).env(0, 46, 30, 12).vel(30, 0).velT(-10),
          S(14).tr(-12).fn(6).lv(84).env(0, 40, 10, 12).vel(40, 2))
            .solo()
            .bend(12),
        P("Sub Bass", 72, S(1).tr(-24).lv(92).env(0, 50, 90, 14).vel(20, 1),
          S(33).tr(-12).lv(76).env(0, 36, 20, 12).vel(40, 2))
            .solo(),
        // Leads (iA-7..iB-4)
        P("Saw Lead", 58, S(14).fn(-8).lv(88).env(0, 50, 90, 20).vel(20),
          S(14).fn(8).lv(88).env(0, 50, 90, 20).vel(20), S(15).tr(-12).lv(80).env(0, 50, 90, 20).vel(20),
          S(16).tr(12).lv(70).env(0, 40, 60, 20).vel(30).pres(-40))
            .solo()
            .vib(6, 28)
            .vibDelay(36)
            .pvib(20)
            .bend(12),
        P("Square Ld", 64, S(33).lv(90).env(0, 50, 92, 20).vel(20),
          S(34).tr(12).fn(5).lv(76).env(0, 44, 70, 20).vel(30))
            .solo()
            .vib(8, 30)
            .vibDelay(34)
            .bend(12),
        ringHandOver(
            P("Ring Lead", 62, S(17).tr(7).lv(86).env(0, 50, 90, 20).vel(20).noVib(),
              S(14).lv(90).env(0, 50, 90, 20).vel(20))
                .am(2)
                .solo()
                .ab(-30, 30, 30) // the ring-modulated S2 slides up three semitones against a steady S1
                .bend(12)),
        P("Whistle", 66, S(1).tr(12).lv(92).env(12, 50, 96, 24).vel(20, 1),
          S(239).tr(12).lv(48).env(0, 30, 0, 16).vel(0).noVib())
            .solo()
            .ab(-30, 24, 20)
            .vib(10, 30)
            .vibDelay(30),
        P("Solo Synth", 60, S(74).lv(90).env(0, 50, 90, 22).vel(24),
          S(142).fn(7).lv(86).env(0, 50, 90, 22).vel(24), S(143).tr(-12).lv(80).env(0, 50, 90, 22).vel(24),
          S(1).tr(12).lv(70).env(0, 36, 0, 18).vel(40, 2))
            .solo()
            .vib(8, 30)
            .vibDelay(40)
            .wheelToSpeed()
            .bend(12),
        P("Buzz Lead", 60, S(37).lv(88).env(0, 50, 90, 20).vel(20),
          S(29).fn(-10).lv(84).env(0, 50, 90, 20).vel(20), S(31).fn(10).lv(84).env(0, 50, 90, 20).vel(20),
          S(38).tr(-12).lv(80).env(0, 50, 90, 20).vel(20))
            .solo()
            .ab(-50, 8) // a fast octave scoop into every note
            .vib(12, 34)
            .bend(12),
        // Bells and mallets (iB-5..iC-2)
        P("Vibes", 64, S(51).lv(90).env(0, 62, 0, 40).vel(30, 1),
          S(99).tr(12).lv(78).env(0, 52, 0, 36).vel(36, 2))
            .poly2()
            .vib(8, 14, 0),
        P("Marimba", 66, S(69).lv(92).env(0, 46, 0, 26).vel(30, 1),
          S(203).tr(12).lv(74).env(0, 32, 0, 20).vel(40, 2))
            .poly2(),
        P("Glocken", 62, S(66).tr(12).lv(90).env(0, 62, 0, 44).vel(30, 1),
          S(164).tr(24).lv(78).env(0, 54, 0, 40).vel(30, 1))
            .poly2(),
        // The tube's product with S1 folds at the top keys: it goes out between notes 84 and 96 and
        // leaves the bell to the product of two sines.
        P("Tube Bell", 60, S(1).tr(7).fn(6).lv(90).env(0, 60, 0, 46).vel(0),
          S(169).lv(90 + kTopHandOverMiddle).env(0, 64, 0, 48).vel(30, 1).ks(-kTopHandOver),
          S(1).tr(17).fn(4).lv(90).env(0, 50, 0, 40).vel(0), S(1).tr(12).lv(84).env(0, 60, 0, 46).vel(30, 1))
            .am(2, 2)
            .mute1(0)
            .mute1(2)
            .curve(1)
            .poly2(), // S1 and S3 only ring-modulate their partners: an inharmonic strike
        P("Xylophone", 66, S(172).tr(12).lv(92).env(0, 40, 0, 22).vel(30, 1),
          S(173).tr(24).lv(72).env(0, 30, 0, 18).vel(40, 2))
            .poly2(),
        P("Kalimba", 66, S(178).lv(90).env(0, 48, 0, 28).vel(30, 1),
          S(180).tr(12).fn(6).lv(76).env(0, 36, 0, 22).vel(40, 2))
            .poly2(),
        // Plucked (iC-3..iC-7)
        P("Nylon Gtr", 66, S(216).lv(88).env(0, 48, 0, 20).vel(30, 1),
          S(52).lv(88).env(0, 58, 0, 22).vel(30, 1))
            .poly2(),
        P("Steel Gtr", 64, S(217).lv(88).env(0, 50, 0, 20).vel(30, 1),
          S(53).fn(-5).lv(84).env(0, 58, 0, 22).vel(30, 1), S(54).fn(5).lv(84).env(0, 58, 0, 22).vel(30, 1),
          S(101).tr(12).lv(70).env(0, 40, 0, 18).vel(40, 2))
            .poly2(),
        P("Harp", 64, S(68).lv(90).env(0, 62, 0, 44).vel(30, 1),
          S(174).tr(12).lv(76).env(0, 50, 0, 40).vel(36, 2))
            .poly2(),
        P("Koto", 66, S(124).lv(90).env(0, 54, 0, 24).vel(30, 1),
          S(175).fn(4).lv(84).env(0, 50, 0, 24).vel(30, 1))
            .ab(12, 10, 30) // the plucked string settles from slightly sharp
            .poly2(),
        P("Sitar", 62, S(125).lv(90).env(0, 60, 0, 30).vel(30, 1),
          S(176).fn(-6).lv(84).env(0, 58, 0, 30).vel(30, 1),
          S(177).tr(12).lv(74).env(0, 48, 0, 26).vel(30, 1),
          S(202).tr(-12).lv(76).env(0, 50, 0, 26).vel(30, 1))
            .ab(-12, 20, 30)
            .vib(6, 30)
            .vibDelay(50)
            .poly2(),
        // Voices (iC-8, iD-1)
        P("Ooh Voice", 60, S(131).lv(90).env(30, 50, 100, 40).vel(20, 1),
          S(238).fn(5).lv(82).env(34, 50, 100, 42).vel(10))
            .vib(9, 24)
            .vibDelay(44)
            .pvib(16),
        P("Air Choir", 52, S(132).fn(-6).lv(86).env(50, 50, 100, 56).vel(10),
          S(132).fn(6).lv(86).env(52, 50, 100, 56).vel(10), S(238).tr(12).lv(72).env(56, 50, 100, 56).vel(0),
          S(239).tr(24).lv(46).env(50, 50, 100, 50).vel(0).noVib())
            .vib(7, 20),
        // Drums and percussion (iD-2..iD-6)
        // The key scaling fades each side towards the other: both play at full level so the
        // snare side, which the split scales down most, stays as loud as the kick side.
        P("Drum Kit", 68, S(205).tr(8).lv(100).env(0, 31, 0, 20).vel(40, 1).ks(-50), // bass drum below F#
          S(206).tr(8).lv(100).env(0, 36, 0, 18).vel(40, 1).ks(50),                  // snare from F# up
          S(211).tr(20).lv(88).env(0, 26, 0, 12).vel(44, 1).ks(-50), // closed hat over the kick
          S(212).tr(8).lv(96).env(0, 54, 0, 30).vel(44, 2).ks(50))   // crash over the snare
            .curve(4)
            .poly2(),
        P("Perc Kit", 66, S(210).tr(8).lv(92).env(0, 42, 0, 20).vel(36, 1).ksF(-20), // toms spread a little
                                                                                     // narrower than the keys
          S(209).tr(8).lv(86).env(0, 26, 0, 10).vel(40, 1).ks(-30),
          S(71).lv(84).env(0, 40, 0, 18).vel(40, 1).ks(30),
          S(213).tr(8).lv(72).env(0, 50, 0, 28).vel(40, 2).ks(50))
            .curve(0)
            .poly2(),
        P("Kick Snare", 70, S(205).at(68).lv(94).env(0, 31, 0, 18).vel(40, 1),
          S(207).at(70).lv(84).env(0, 34, 0, 16).vel(40, 1))
            .poly2(),
        P("Steel Drum", 64, S(129).lv(90).env(0, 50, 0, 28).vel(30, 1),
          S(182).tr(12).fn(4).lv(78).env(0, 40, 0, 22).vel(34, 2))
            .poly2(),
        P("Log Drum", 66, S(71).lv(92).env(0, 42, 0, 20).vel(30, 1),
          S(127).tr(-12).lv(84).env(0, 36, 0, 18).vel(36, 1))
            .ab(10, 6)
            .poly2(),
        // Effects (iD-7, iD-8)
        P("Storm Wind", 56, S(239).presPitch().lv(88).env(56, 50, 100, 62).vel(0),
          S(239).tr(-12).lv(70).env(40, 60, 40, 56).vel(0))
            .vib(50, 2, 0) // the LFO sweeps the noise twelve semitones up and down
            .pfreq(30),
        ringHandOver(P("Laser Zap", 60, S(17).tr(12).lv(90).env(0, 40, 0, 20).vel(30),
                       S(33).tr(24).lv(80).env(0, 36, 0, 18).vel(30))
                         .am(2)
                         .ab(50, 30, 40)), // every shot falls an octave and more
    };
}

} // namespace banks
