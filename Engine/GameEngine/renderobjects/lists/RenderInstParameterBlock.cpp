/*
 * Hands out one shared empty block, built on the first call.
 */
#include "renderobjects/lists/RenderInstParameterBlock.h"

RenderInstParameterBlock& RenderInstParameterBlock::GetEmpty()
{
    static RenderInstParameterBlock sEmpty;
    return sEmpty;
}
