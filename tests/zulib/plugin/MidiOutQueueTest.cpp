// The queue of MIDI for the host's output: messages come out whole and in order, what does not fit
// is refused without disturbing the rest, and producers on several threads lose nothing.

#include "zulib/plugin/MidiOutQueue.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <set>
#include <thread>
#include <vector>

namespace
{

using zulib::MidiOutQueue;
using Bytes = std::vector<uint8_t>;

// Bytes count up from first, wrapping at 256, so each message can be told apart by its first byte
// and its length.
Bytes message(uint8_t first, size_t size)
{
    Bytes bytes(size);
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<uint8_t>(first + i);
    return bytes;
}

// The buffer holds kMessageBytes, the longest message push accepts. A size of 0 means nothing was
// waiting, which comes back as an empty vector.
Bytes pop(MidiOutQueue& queue)
{
    uint8_t bytes[MidiOutQueue::kMessageBytes];
    const size_t size = queue.pop(bytes);
    return Bytes(bytes, bytes + size);
}

TEST(MidiOutQueue, MessagesComeOutWholeInOrderAndWhatDoesNotFitIsRefused)
{
    MidiOutQueue queue;
    EXPECT_TRUE(pop(queue).empty());
    // An empty message is refused, as is one byte more than kMessageBytes.
    EXPECT_FALSE(queue.push(nullptr, 0));
    const Bytes tooLong = message(0, MidiOutQueue::kMessageBytes + 1);
    EXPECT_FALSE(queue.push(tooLong.data(), tooLong.size()));

    // Exactly kMessageBytes fits and must come back unchanged, ahead of the later reply.
    const Bytes longest = message(1, MidiOutQueue::kMessageBytes);
    const Bytes reply = message(0xF0, 7);
    ASSERT_TRUE(queue.push(longest.data(), longest.size()));
    ASSERT_TRUE(queue.push(reply.data(), reply.size()));
    EXPECT_EQ(pop(queue), longest);
    EXPECT_EQ(pop(queue), reply);
    EXPECT_TRUE(pop(queue).empty());

    // Full: the next message is refused, the waiting ones are kept, and room comes back.
    for (size_t i = 0; i < MidiOutQueue::kMessages; ++i)
    {
        const Bytes bytes = message(static_cast<uint8_t>(i), 3);
        ASSERT_TRUE(queue.push(bytes.data(), bytes.size())) << i;
    }
    // After kMessages three-byte messages nothing more fits. Taking one out makes room for the
    // seven-byte reply, which then comes out after all the older messages.
    EXPECT_FALSE(queue.push(reply.data(), reply.size()));
    EXPECT_EQ(pop(queue), message(0, 3));
    EXPECT_TRUE(queue.push(reply.data(), reply.size()));
    for (size_t i = 1; i < MidiOutQueue::kMessages; ++i)
        EXPECT_EQ(pop(queue), message(static_cast<uint8_t>(i), 3)) << i;
    EXPECT_EQ(pop(queue), reply);
    EXPECT_TRUE(pop(queue).empty());
}

TEST(MidiOutQueue, ProducersOnSeveralThreadsLoseNothingWhileOneThreadTakes)
{
    constexpr int kProducers = 3;
    // 3 producers of 2000 messages each make 6000 messages, far more than the queue holds, so
    // producers often find it full.
    constexpr int kPerProducer = 2000;
    MidiOutQueue queue;
    std::atomic<int> producing{kProducers};
    std::vector<std::thread> producers;
    for (int p = 0; p < kProducers; ++p)
    {
        producers.emplace_back(
            [&, p]
            {
                for (int n = 0; n < kPerProducer; ++n)
                {
                    // Producer, number (two bytes) and a length that varies with it.
                    Bytes bytes(3 + static_cast<size_t>(n % 50), static_cast<uint8_t>(p));
                    // n is split into two 7-bit bytes. For example, n = 1999 gives 79 and 15,
                    // since 15 × 128 + 79 = 1999.
                    bytes[1] = static_cast<uint8_t>(n & 0x7F);
                    bytes[2] = static_cast<uint8_t>(n >> 7);
                    // A full queue refuses the push, so the producer yields and retries until the
                    // consumer has made room.
                    while (!queue.push(bytes.data(), bytes.size()))
                        std::this_thread::yield();
                }
                // Counted down only after a producer's last push has succeeded.
                --producing;
            });
    }
    // next holds, for each producer, the number its next message must carry.
    std::array<int, kProducers> next{};
    int taken = 0;
    for (;;)
    {
        const Bytes bytes = pop(queue);
        if (bytes.empty())
        {
            if (producing.load() == 0 && pop(queue).empty() && taken == kProducers * kPerProducer)
                break;
            std::this_thread::yield();
            continue;
        }
        ASSERT_GE(bytes.size(), 3u);
        const int p = bytes[0];
        ASSERT_LT(p, kProducers);
        const int n = bytes[1] | (bytes[2] << 7);
        // Each producer's messages arrive in its order, whole.
        EXPECT_EQ(n, next[static_cast<size_t>(p)]);
        // The length must match n % 50 + 3, so a message cut short or joined with another would
        // show here.
        EXPECT_EQ(bytes.size(), 3 + static_cast<size_t>(n % 50));
        next[static_cast<size_t>(p)] = n + 1;
        ++taken;
    }
    // The producers have already finished their loops when the consumer stops, so the joins do not
    // wait on pushes.
    for (std::thread& producer : producers)
        producer.join();
    EXPECT_EQ(taken, kProducers * kPerProducer);
}

} // namespace
